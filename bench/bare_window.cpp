// The floor of startup_bench: a bare Qt Widgets window of the application's size, started
// the same way, writing the same marks (see core/startup/startup_marks.h).
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

void mark(const char* name) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "ambrel-mark %s %lld\n", name,
                 static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stderr);
}

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, [] {
                mark("first-frame");
                mark("home");
            });
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    mark("main");
    QApplication app(argc, argv);
    mark("application");
    QMainWindow window;
    FirstPaint watch;
    window.installEventFilter(&watch);
    window.setWindowTitle(QStringLiteral("Ambrel"));
    window.resize(1280, 720);
    window.show();
    return QApplication::exec();
}
