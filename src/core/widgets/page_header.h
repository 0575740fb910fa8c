#pragma once

#include <QList>
#include <QWidget>

class AppLabel;
class QBoxLayout;
class QVBoxLayout;
class WrapLayout;

// A page's title, optional subtitle, breadcrumb and actions. In a compact window
// (narrower than 1280) the actions wrap below the title; otherwise they sit at its end.
class PageHeader : public QWidget {
    Q_OBJECT
public:
    explicit PageHeader(const QString& title, const QString& subtitle = {}, const QList<QWidget*>& actions = {},
                        QWidget* breadcrumb = nullptr, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    void setActions(const QList<QWidget*>& actions);
    bool isCompactLayout() const { return compact_; }
    AppLabel* titleLabel() const { return title_; }
    AppLabel* subtitleLabel() const { return subtitle_; }
    QWidget* actionsArea() const { return actionsHost_; }

private:
    void relayout(bool force = false);

    AppLabel* title_;
    AppLabel* subtitle_;
    QWidget* titleColumn_;
    QWidget* actionsHost_;
    WrapLayout* actionsLayout_;
    QBoxLayout* body_;
    QList<QWidget*> actions_;
    bool compact_ = false;
    bool laidOut_ = false;
};
