#pragma once

#include <QString>

// A file's size as the user reads it, in the unit that keeps the number readable: whole
// kilobytes below a megabyte ("430 KB", at least 1 for a file that is not empty), megabytes
// with one decimal below a gigabyte ("12.4 MB"), gigabytes with two above. The unit is
// translated.
QString fileSizeText(qint64 bytes);
