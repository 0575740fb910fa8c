#pragma once

#include <QtGlobal>

// Epoch milliseconds for naming a new file: each answer is above the one before in this
// process, so two copies within one millisecond (or after the clock went back) never
// aim at the same name. Safe from any thread.
qint64 nextFileStampMillis();
