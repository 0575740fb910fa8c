#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QWidget;

// Asks for one existing picture file through the file dialog, opened without a nested event
// loop; the chosen local file, or none when cancelled.
QCoro::Task<std::optional<QString>> choosePictureFile(QWidget* parent, QString title, QString filter);
