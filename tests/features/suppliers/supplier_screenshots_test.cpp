// Renders the suppliers page into $AMBREL_SCREENSHOT_DIR in both themes and languages.

#include "suppliers_fixture.h"

#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/screen_scale.h"
#include "features/suppliers/presentation/cubit/suppliers_cubit.h"
#include "features/suppliers/presentation/dialogs/supplier_form_dialog.h"
#include "features/suppliers/presentation/screens/supplier_screen.h"
#include "features/suppliers/presentation/widgets/supplier_detail_content.h"
#include "features/suppliers/presentation/widgets/suppliers_list_section.h"
#include "support/screenshots.h"
#include "support/test_env.h"

#include <QApplication>
#include <QVBoxLayout>

namespace {

class SupplierScreenshots : public SuppliersFixture {
protected:
    void SetUp() override {
        dir_ = Screenshots::directory();
        if (dir_.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
        const char* names[] = {"Blue River Trading", "Nile Foods",         "Delta Farms",         "Cairo Paper Supply",
                               "Red Sea Fisheries",  "Golden Grain Mills", "Alexandria Packaging"};
        int i = 0;
        const QDateTime base = QDateTime::currentDateTime().addSecs(-3 * 3600);
        for (const char* name : names) {
            ++i;
            SupplierModel s = supplier(QString::number(1700000000000LL + i), QString::fromUtf8(name),
                                       QStringLiteral("+20 10%1 555 01%2").arg(i).arg(i),
                                       QStringLiteral("orders%1@supplier.eg").arg(i), base.addSecs(i * 60));
            s.address = QStringLiteral("%1 Corniche Street, Alexandria").arg(i * 12);
            if (i % 2) s.note = QStringLiteral("Delivers on Sunday and Wednesday mornings; call ahead.");
            if (i == 5) s.phone = s.email = QString();  // the one whose details are shown
            store(s);
        }
    }
    void TearDown() override {
        window.reset();
        Screenshots::restoreDefaults();
    }

    void save(const QString& name, bool dark, const QString& locale, QSize size) {
        ASSERT_TRUE(Screenshots::save(window.get(), dir_, name, dark, locale, size));
    }

    std::unique_ptr<QWidget> window;
    QString dir_;
};

TEST_F(SupplierScreenshots, PageSideCardFormAndDetails) {
    for (bool dark : {false, true}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            for (QSize size : {QSize(1600, 900), QSize(1100, 720)}) {
                AppTheme::apply(dark, false);
                Localization::instance().setLocale(locale);
                ScreenScale::instance().setWindowSize(size);
                window = std::make_unique<QWidget>();
                auto* layout = new QVBoxLayout(window.get());
                layout->setContentsMargins(0, 0, 0, 0);
                auto* screen = new SupplierScreen(window.get());
                layout->addWidget(screen);
                if (locale == QLatin1String("ar")) window->setLayoutDirection(Qt::RightToLeft);
                window->resize(size);
                window->show();
                TestEnv::waitUntil([&] { return screen->cubit()->state().status == SuppliersStatus::success; });
                TestEnv::waitForAnimations();
                save("suppliers_list", dark, locale, size);

                screen->cubit()->selectSupplier(screen->cubit()->state().suppliers.at(2));
                TestEnv::waitForAnimations();
                save(size.width() >= 1200 ? "suppliers_side_card" : "suppliers_details_dialog", dark, locale, size);
                for (auto* d : window->findChildren<SupplierDetailDialog*>()) d->reject();
                TestEnv::waitForAnimations();
                screen->cubit()->clearSelection();
                TestEnv::waitForAnimations();

                screen->cubit()->openEditForm(screen->cubit()->state().suppliers.at(1));
                TestEnv::waitForAnimations();
                save("suppliers_form", dark, locale, size);
                if (auto* form = screen->formDialog()) form->cancelButton()->click();
                TestEnv::waitForAnimations();
                window.reset();
                TestEnv::waitForAnimations();
            }
        }
    }
}

}  // namespace
