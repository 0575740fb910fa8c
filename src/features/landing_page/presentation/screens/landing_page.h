#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppButton;
class AppLabel;
class CustomTextField;
class ProfilePictureButton;
class QPushButton;
class StorageService;

// The first-run page: the first local profile, a name and a picture. The picture is
// copied into the Profiles folder. Whoever shows the page moves on at profileSaved().
class LandingPage : public QWidget {
    Q_OBJECT
public:
    // Answers the chosen picture's path, or nothing when the user cancelled.
    using ImagePicker = std::function<QCoro::Task<std::optional<QString>>(QWidget* parent)>;

    explicit LandingPage(QWidget* parent = nullptr);
    ~LandingPage() override;

    // Replaces the system's file picker (tests).
    void setImagePicker(ImagePicker picker) { picker_ = std::move(picker); }

    QString picturePath() const { return picture_.value_or(QString()); }
    bool isSaving() const { return saving_; }
    CustomTextField* nameField() const { return name_; }
    AppLabel* errorLabel() const { return error_; }
    QPushButton* imageButton() const { return imageButton_; }
    ProfilePictureButton* pictureButton() const { return avatar_; }
    AppButton* saveButton() const { return save_; }

Q_SIGNALS:
    void profileSaved();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> pickImage();
    QCoro::Task<> submit();
    void setSaving(bool saving);
    void setError(const QString& text);
    void refreshPicture();

    std::shared_ptr<StorageService> storage_;
    ImagePicker picker_;
    std::optional<QString> picture_;
    bool saving_ = false;
    ProfilePictureButton* avatar_;
    QPushButton* imageButton_;
    CustomTextField* name_;
    AppLabel* error_;
    AppButton* save_;
};

// The round profile picture of the first-run page: the chosen picture, or an add-photo icon.
class ProfilePictureButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRadius = 56;

    explicit ProfilePictureButton(QWidget* parent = nullptr);
    void setPicture(const QString& path);
    bool hasPicture() const { return !image_.isNull(); }
    QSize sizeHint() const override { return {2 * kRadius, 2 * kRadius}; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage image_;
};
