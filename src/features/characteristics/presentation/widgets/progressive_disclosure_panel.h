#pragma once

#include <QWidget>

class QVariantAnimation;
class QGraphicsOpacityEffect;

namespace characteristics {

// A titled panel whose content shows only while the user has it open. The content
// keeps what was typed into it while closed.
class ProgressiveDisclosurePanel : public QWidget {
    Q_OBJECT
public:
    ProgressiveDisclosurePanel(const QString& title, const QString& icon, QWidget* content, QWidget* parent = nullptr);

    bool isExpanded() const { return expanded_; }
    void toggle();
    QWidget* header() const { return header_; }
    QWidget* body() const { return body_; }
    // The arrow's turn, 0 (pointing down) to 0.5 (pointing up).
    qreal arrowTurn() const { return turn_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool expanded_ = false;
    qreal turn_ = 0;
    QWidget* header_;
    QWidget* arrow_;
    QWidget* body_;
    QVariantAnimation* turnAnimation_;
    QVariantAnimation* fadeAnimation_;
    QGraphicsOpacityEffect* fade_;
};

}  // namespace characteristics
