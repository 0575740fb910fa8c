#pragma once

#include <QWidget>

#include <functional>

class AppLabel;
class QAbstractButton;

namespace reports {

// Centred inbox icon with a message below it.
class ReportEmptyState : public QWidget {
    Q_OBJECT
public:
    explicit ReportEmptyState(const QString& message, QWidget* parent = nullptr);
    void setMessage(const QString& message);
    QString message() const;

private:
    AppLabel* message_;
};

// Centred error icon, the message and an outlined retry button in the error colour.
class ReportErrorState : public QWidget {
    Q_OBJECT
public:
    ReportErrorState(const QString& message, std::function<void()> onRetry, QWidget* parent = nullptr);
    QString message() const;
    QAbstractButton* retryButton() const { return retry_; }

private:
    AppLabel* message_;
    QAbstractButton* retry_;
};

// A centred 28 px spinner in the primary colour.
class ReportLoadingState : public QWidget {
    Q_OBJECT
public:
    explicit ReportLoadingState(QWidget* parent = nullptr);
};

}  // namespace reports
