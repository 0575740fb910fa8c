#pragma once

#include "core/theme/app_text_styles.h"

#include <QWidget>

// Release notes as published: one paragraph per line of the text, blank lines dropped.
class ReleaseNotesView : public QWidget {
    Q_OBJECT
public:
    ReleaseNotesView(const QString& notes, const AppTextStyle& style, QWidget* parent = nullptr);
    QStringList paragraphs() const { return paragraphs_; }

private:
    QStringList paragraphs_;
};
