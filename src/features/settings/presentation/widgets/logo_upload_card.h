#pragma once

#include "core/widgets/decorated_box.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class AppLabel;
class MaterialIconView;
class SecondaryButton;
class ThumbnailView;

namespace settings {

// The store logo's tile: it shows the logo (or an upload badge), and a click chooses a
// picture, which is copied into the images folder under a new name and handed on.
class LogoUploadCard : public DecoratedBox {
    Q_OBJECT
public:
    // Hands on the new logo path (none: removed) and the images folder; answers whether it
    // was stored. Without it the tile has no action.
    using LogoChange = std::function<bool(std::optional<QString> logoPath, const QString& imagesFolder)>;

    explicit LogoUploadCard(std::optional<QString> logoPath, LogoChange onChange = {}, QWidget* parent = nullptr);

    void setLogoPath(const std::optional<QString>& logoPath);
    AppLabel* actionLabel() const { return action_; }
    MaterialIconView* icon() const { return icon_; }
    ThumbnailView* preview() const { return preview_; }
    SecondaryButton* removeButton() const { return remove_; }

    // Copies the picture into the images folder and hands it on; false (with an error shown)
    // when the file is not a readable picture or cannot be copied or stored.
    QCoro::Task<bool> takeLogo(QString sourcePath);

public Q_SLOTS:
    void pickLogo();
    void removeLogo();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* badge_;
    MaterialIconView* icon_;
    ThumbnailView* preview_;
    AppLabel* action_;
    SecondaryButton* remove_;
    LogoChange onChange_;
    bool busy_ = false;
};

}  // namespace settings
