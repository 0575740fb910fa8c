#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// An X server of the test's own (Xvfb) with a window manager on it (openbox), for programs
// whose windows must behave as on a shop's desktop: the manager activates, focuses and
// stacks them. Both end with the object.
class XDisplay {
public:
    explicit XDisplay(int width = 1366, int height = 768);
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    // Empty once the server and its manager run; else what is missing or failed.
    QString error() const { return error_; }
    // ":N"
    QString name() const { return name_; }
    // `environment` with the program's windows sent to this display.
    QProcessEnvironment onThisDisplay(QProcessEnvironment environment) const;

private:
    QTemporaryDir folder_;
    QProcess server_;
    QProcess manager_;
    QString name_;
    QString error_;
};
