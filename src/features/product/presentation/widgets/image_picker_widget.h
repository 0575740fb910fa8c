#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class DecoratedBox;
class QStackedLayout;
class SecondaryButton;
class ThumbnailView;

// Picks a product picture: the chosen file is copied into the Images folder off the UI
// thread, previewed, and the copy's path is reported. Copies are never deleted.
class ImagePickerWidget : public QWidget {
    Q_OBJECT
public:
    using ChangeReport = std::function<void(const std::optional<QString>& path)>;

    ImagePickerWidget(ChangeReport onChanged, const std::optional<QString>& initialPath, QWidget* parent = nullptr);

    bool hasPreview() const { return previewPath_.has_value(); }
    // The picture the preview shows (none when there is none).
    std::optional<QString> previewPath() const { return previewPath_; }
    ThumbnailView* previewView() const { return previewImage_; }
    // Shows this picture without reporting it (the form's own path after a rebuild).
    void showPicture(const std::optional<QString>& path);

    // Copies the file into the Images folder, previews and reports it; false on failure.
    QCoro::Task<bool> takePicture(QString sourcePath);

public Q_SLOTS:
    void pickImage();
    void removeImage();

private:
    void refresh();

    ChangeReport onChanged_;
    std::optional<QString> previewPath_;
    QStackedLayout* stack_ = nullptr;
    DecoratedBox* placeholder_ = nullptr;
    QWidget* previewPage_ = nullptr;
    ThumbnailView* previewImage_ = nullptr;
    bool picking_ = false;
};
