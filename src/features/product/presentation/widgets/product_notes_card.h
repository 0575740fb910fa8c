#pragma once

#include "core/components/desktop_detail_dialog.h"

// The "Notes" section of a detail view: the note text under a notes icon.
class ProductNotesCard : public DesktopDetailCard {
    Q_OBJECT
public:
    explicit ProductNotesCard(const QString& note, QWidget* parent = nullptr);
};
