#include "support/screenshots.h"

#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/screen_scale.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QWidget>

namespace Screenshots {

QString directory() {
    const QString dir = qEnvironmentVariable("AMBREL_SCREENSHOT_DIR");
    if (!dir.isEmpty()) QDir().mkpath(dir);
    return dir;
}

QImage composite(QWidget* window) {
    QImage image = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&image);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == window || !top->isVisible()) continue;
        painter.drawPixmap(window->mapFromGlobal(top->mapToGlobal(QPoint(0, 0))), top->grab());
    }
    return image;
}

bool save(QWidget* window, const QString& directory, const QString& name, bool dark, const QString& locale,
          QSize size) {
    QString file = name;
    if (!size.isEmpty()) file += QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
    file += QStringLiteral("_%1_%2.png").arg(QLatin1String(dark ? "dark" : "light"), locale);
    return composite(window).save(QDir(directory).filePath(file));
}

void restoreDefaults() {
    AppTheme::apply(false, false);
    Localization::instance().setLocale(QStringLiteral("en"));
    ScreenScale::instance().setWindowSize(QSize(1280, 720));
}

}  // namespace Screenshots
