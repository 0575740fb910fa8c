#pragma once

#include "auth_test_fixture.h"

#include "core/navigation/app_navigator.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_text_field.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

// The account chain with a shown window whose stack the root navigator drives.
class AuthScreenFixture : public AuthFixture {
protected:
    void SetUp() override {
        AuthFixture::SetUp();
        makeCubit();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        stack = new QStackedWidget(window.get());
        layout->addWidget(stack);
        window->resize(1280, 720);
        rootNavigatorKey().attach(stack);
        rootNavigatorKey().replaceAll(new QWidget);
        window->show();
    }
    void TearDown() override {
        rootNavigatorKey().replaceAll(new QWidget);
        QCoreApplication::processEvents();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AuthFixture::TearDown();
    }

    // Shows page as the only screen and lets it lay out.
    template <typename T>
    T* showOnly(T* page) {
        rootNavigatorKey().replaceAll(page);
        QCoreApplication::processEvents();
        return page;
    }
    static void type(CustomTextField* field, const QString& text) { field->setText(text); }
    static QLineEdit* editor(CustomTextField* field) { return field->field()->lineEdit(); }
    // The floating message showing now, if any.
    QString message() const {
        QWidget* current = AppSnackBar::current(window.get());
        if (!current) return {};
        auto* label = current->findChild<AppLabel*>();
        return label ? label->text() : QString();
    }
    static QDialog* openDialog() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) return dialog;
        return nullptr;
    }
    int tokenRequests() const { return static_cast<int>(server.requestsTo("POST", "/auth/v1/token").size()); }

    std::unique_ptr<QWidget> window;
    QStackedWidget* stack = nullptr;
};
