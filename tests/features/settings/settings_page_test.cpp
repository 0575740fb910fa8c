#include "core/admin_auth/admin_new_password_dialog.h"
#include "core/dialogs/app_confirm_dialog.h"
#include "core/documents/receipt_document.h"
#include "core/localization/localization.h"
#include "core/state/effective_settings.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_scroll_behavior.h"
#include "core/widgets/material_icon_view.h"
#include "features/settings/data/services/default_settings.h"
#include "features/settings/presentation/cubit/settings_cubit.h"
#include "features/settings/presentation/screens/settings_body.h"
#include "features/settings/presentation/sections/appearance_section.h"
#include "features/settings/presentation/sections/currency_tax_section.h"
#include "features/settings/presentation/sections/general_section.h"
#include "features/settings/presentation/sections/inventory_section.h"
#include "features/settings/presentation/sections/overview_cards_section.h"
#include "features/settings/presentation/sections/page_header_section.h"
#include "features/settings/presentation/sections/receipt_section.h"
#include "features/settings/presentation/sections/responsive_row.h"
#include "features/settings/presentation/sections/security_section.h"
#include "features/settings/presentation/sections/store_information_section.h"
#include "features/settings/presentation/widgets/default_unit_dropdown.h"
#include "features/settings/presentation/widgets/information_card.h"
#include "features/settings/presentation/widgets/receipt_preview_card.h"
#include "features/settings/presentation/widgets/reset_button.h"
#include "features/settings/presentation/widgets/save_button.h"
#include "features/settings/presentation/widgets/settings_dropdown.h"
#include "features/settings/presentation/widgets/settings_number_field.h"
#include "features/settings/presentation/widgets/settings_switch.h"
#include "features/settings/presentation/widgets/settings_switch_tile.h"
#include "features/settings/presentation/widgets/settings_text_field.h"
#include "settings_page_fixture.h"
#include "support/screenshots.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QWheelEvent>

using namespace settings;

// Delivers an event as the window system does (QCoreApplication declares it a friend): only
// such an event travels on to the parents when the receiver leaves it.
bool qt_sendSpontaneousEvent(QObject* receiver, QEvent* event) {
    return QCoreApplication::sendSpontaneousEvent(receiver, event);
}

namespace {

class SettingsPageTest : public SettingsPageFixture {
protected:
    const SettingsState& state() const { return settingsCubit->state(); }
    static void typeInto(AppInputField* input, const QString& text) {
        QWidget* editor = input->editor();
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->selectAll();
            if (text.isEmpty()) QTest::keyClick(line, Qt::Key_Backspace);
        } else if (auto* multi = qobject_cast<QTextEdit*>(editor)) {
            multi->selectAll();
        }
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(editor, char(c.unicode()));
                continue;
            }
            // A letter no key of the test keyboard names arrives as a key event carrying it.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(editor, &press);
            QApplication::sendEvent(editor, &release);
        }
    }
    static void typeInto(SettingsTextField* field, const QString& text) { typeInto(field->input(), text); }
    static void chooseText(SettingsDropdown* dropdown, const QString& text) {
        const int index = static_cast<int>(dropdown->items().indexOf(QVariant(text)));
        ASSERT_GE(index, 0) << text.toStdString();
        dropdown->choose(index);
    }
    void clickSave() { page->header()->saveButton()->button()->click(); }
    bool answerConfirmation(bool confirm) {
        auto* dialog = waitForDialog<AppConfirmDialog>();
        if (!dialog) return false;
        if (confirm)
            dialog->confirmButton()->click();
        else
            dialog->cancelButton()->click();
        TestEnv::flushEvents();
        return true;
    }
    // The preview's three amounts.
    QStringList previewAmounts() const {
        const TaxEnginePreview* preview = page->currencyTax()->preview();
        return {preview->baseAmount()->text(), preview->taxAmount()->text(), preview->totalAmount()->text()};
    }
};

TEST_F(SettingsPageTest, SaveIsInertUntilAnEditThenAsksForThePasswordBeforeStoring) {
    openPage();
    for (SaveButton* save : {page->header()->saveButton(), page->footerSaveButton()}) {
        EXPECT_FALSE(save->acceptsTaps());
        EXPECT_DOUBLE_EQ(save->drawnOpacity(), 0.5);
    }
    clickSave();
    TestEnv::flushEvents();
    EXPECT_FALSE(adminPasswordDialogShown());

    typeInto(page->general()->storeName(), QStringLiteral("Corner Shop"));
    EXPECT_TRUE(state().hasUnsavedChanges);
    for (SaveButton* save : {page->header()->saveButton(), page->footerSaveButton()}) {
        EXPECT_TRUE(save->acceptsTaps());
        EXPECT_DOUBLE_EQ(save->drawnOpacity(), 1.0);
    }

    // A refused password changes nothing.
    clickSave();
    ASSERT_TRUE(answerAdminPassword(Answer::wrong));
    EXPECT_TRUE(state().hasUnsavedChanges);
    EXPECT_EQ(localRow().storeName, QStringLiteral("My Store"));

    page->footerSaveButton()->button()->click();
    ASSERT_TRUE(answerAdminPassword(Answer::right));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !state().hasUnsavedChanges && !state().isSaving; }));
    EXPECT_EQ(localRow().storeName, QStringLiteral("Corner Shop"));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return snacks().contains(trKey("settings.page.savedSuccess")); }));
    EXPECT_FALSE(state().successMessage);  // shown, then dismissed
    EXPECT_FALSE(page->header()->saveButton()->acceptsTaps());
}

TEST_F(SettingsPageTest, AFailedSaveShowsItsErrorAndKeepsTheEdits) {
    openPage();
    database.exec("DROP TABLE settings");
    typeInto(page->general()->storeName(), QStringLiteral("Corner Shop"));
    clickSave();
    ASSERT_TRUE(answerAdminPassword(Answer::right));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !snacks().isEmpty(); }));
    EXPECT_TRUE(snacks().first().contains(QStringLiteral("settings"))) << snacks().first().toStdString();
    EXPECT_TRUE(state().hasUnsavedChanges);
    EXPECT_EQ(state().settings.general.storeName, QStringLiteral("Corner Shop"));
    EXPECT_EQ(page->general()->storeName()->text(), QStringLiteral("Corner Shop"));
    EXPECT_TRUE(page->header()->saveButton()->acceptsTaps());
}

TEST_F(SettingsPageTest, WhileSavingBothButtonsReadSavingAndIgnoreTaps) {
    openPage();
    typeInto(page->general()->storeName(), QStringLiteral("Corner Shop"));
    bool checked = false;
    QObject::connect(settingsCubit.get(), &CubitBase::stateChanged, page, [&] {
        if (!state().isSaving || checked) return;
        checked = true;
        for (SaveButton* save : {page->header()->saveButton(), page->footerSaveButton()}) {
            EXPECT_EQ(save->button()->label(), trKey("settings.page.saving"));
            EXPECT_FALSE(save->acceptsTaps());
        }
    });
    clickSave();
    ASSERT_TRUE(answerAdminPassword());
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !state().hasUnsavedChanges; }));
    EXPECT_TRUE(checked);
}

TEST_F(SettingsPageTest, ResetAsksToConfirmThenForThePasswordAndShowsTheDefaults) {
    openPage();
    typeInto(page->general()->storeName(), QStringLiteral("Corner Shop"));
    typeInto(page->currencyTax()->taxRate()->input(), QStringLiteral("150"));
    EXPECT_DOUBLE_EQ(state().settings.currencyTax.taxPercent, 100);

    // Cancelled: no password, no change.
    page->header()->resetButton()->button()->click();
    ASSERT_TRUE(answerConfirmation(false));
    EXPECT_FALSE(adminPasswordDialogShown());
    EXPECT_EQ(state().settings.general.storeName, QStringLiteral("Corner Shop"));

    // Confirmed, but the password refused.
    page->footerResetButton()->button()->click();
    ASSERT_TRUE(answerConfirmation(true));
    ASSERT_TRUE(answerAdminPassword(Answer::cancel));
    EXPECT_EQ(state().settings.general.storeName, QStringLiteral("Corner Shop"));

    page->header()->resetButton()->button()->click();
    ASSERT_TRUE(answerConfirmation(true));
    ASSERT_TRUE(answerAdminPassword(Answer::right));
    EXPECT_EQ(state().settings, DefaultSettings::build());
    EXPECT_TRUE(state().hasUnsavedChanges);
    // The inputs show what Save would store.
    EXPECT_EQ(page->general()->storeName()->text(), QStringLiteral("My Store"));
    EXPECT_EQ(page->currencyTax()->taxRate()->input()->text(), QStringLiteral("14"));
    EXPECT_EQ(localRow().storeName, QStringLiteral("My Store"));  // nothing stored yet
}

TEST_F(SettingsPageTest, TheTaxPreviewFollowsRateSwitchAndDecimals) {
    openPage();
    struct Case {
        bool enabled;
        double percent;
        int decimals;
        QStringList amounts;
        const char* rateText;
        bool inclusive;
    };
    const Case cases[] = {
        {false, 14, 2, {"E£ 1200.00", "E£ 0.00", "E£ 1200.00"}, "14.00", false},
        {true, 14, 2, {"E£ 1200.00", "E£ 168.00", "E£ 1368.00"}, "14.00", false},
        {true, 14, 0, {"E£ 1200", "E£ 168", "E£ 1368"}, "14.00", false},
        {true, 0, 2, {"E£ 1200.00", "E£ 0.00", "E£ 1200.00"}, "0.00", false},
        {true, 12.5, 3, {"E£ 1200.000", "E£ 150.000", "E£ 1350.000"}, "12.50", false},
        // The price holds the tax: 1200 × 15 / 115 = 156.5217… is split off it.
        {true, 15, 2, {"E£ 1043.48", "E£ 156.52", "E£ 1200.00"}, "15.00", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amounts.join(' ').toStdString());
        settingsCubit->updateCurrencyTax(state().settings.currencyTax.copyWith({.decimalPrecision = c.decimals,
                                                                                .taxPercent = c.percent,
                                                                                .taxEnabled = c.enabled,
                                                                                .pricesIncludeTax = c.inclusive}));
        EXPECT_EQ(previewAmounts(), c.amounts);
        EXPECT_EQ(page->currencyTax()->preview()->taxLabel()->text(),
                  trKey("settings.currencyTax.salesTax", {{"percent", QString::fromLatin1(c.rateText)}}));
    }

    // The controls themselves.
    settingsCubit->updateCurrencyTax(CurrencyTaxSettings{});
    page->currencyTax()->taxEnabled()->toggle()->click();
    EXPECT_TRUE(state().settings.currencyTax.taxEnabled);
    page->currencyTax()->decimalPrecision()->choose(0);
    EXPECT_EQ(previewAmounts(), (QStringList{"E£ 1200", "E£ 168", "E£ 1368"}));
    typeInto(page->currencyTax()->taxRate()->input(), QStringLiteral("250"));
    EXPECT_DOUBLE_EQ(state().settings.currencyTax.taxPercent, 100);
    EXPECT_EQ(page->currencyTax()->taxRate()->input()->text(), QStringLiteral("250"));

    chooseText(page->currencyTax()->currency(), QStringLiteral("USD"));
    EXPECT_EQ(state().settings.currencyTax.currency, QStringLiteral("USD"));
    EXPECT_EQ(state().settings.currencyTax.currencySymbol, QStringLiteral("$"));
    EXPECT_TRUE(previewAmounts().first().startsWith(QStringLiteral("$ ")));
    chooseText(page->currencyTax()->currency(), QStringLiteral("EGP"));
    EXPECT_EQ(state().settings.currencyTax.currencySymbol, QStringLiteral("E£"));
    chooseText(page->currencyTax()->currency(), QStringLiteral("EUR"));
    EXPECT_EQ(state().settings.currencyTax.currencySymbol, QStringLiteral("€"));
    // The symbol field shows the chosen currency's symbol and takes the shop's own.
    chooseText(page->currencyTax()->currency(), QStringLiteral("SAR"));
    EXPECT_EQ(page->currencyTax()->currencySymbol()->text(), QStringLiteral("ر.س"));
    typeInto(page->currencyTax()->currencySymbol()->input(), QStringLiteral("SR"));
    EXPECT_EQ(state().settings.currencyTax.currencySymbol, QStringLiteral("SR"));
    EXPECT_TRUE(previewAmounts().first().startsWith(QStringLiteral("SR ")));
    typeInto(page->currencyTax()->currencySymbol()->input(), QString());
    EXPECT_TRUE(previewAmounts().first().startsWith(QStringLiteral("SAR ")));  // the code stands in
}

// The seller's name goes whole into the QR code's field of at most 255 bytes: a longer one
// is refused with a message where it is typed and at the save, never cut.
TEST_F(SettingsPageTest, TheTaxInvoiceSellerIsCheckedBeforeItIsStored) {
    openPage();
    CurrencyTaxSection* section = page->currencyTax();
    chooseText(section->currency(), QStringLiteral("SAR"));
    section->issueTaxInvoices()->toggle()->click();
    EXPECT_TRUE(state().settings.currencyTax.issueTaxInvoices);
    EXPECT_EQ(section->sellerNameArabic()->input()->errorText(), trKey("settings.taxInvoice.nameRequired"));
    EXPECT_EQ(section->vatNumber()->input()->errorText(), trKey("settings.taxInvoice.vatNumberRequired"));

    const QString tooLong = QString(128, QChar(0x0628));  // 256 bytes
    const QString longest = QString(127, QChar(0x0628)) + QLatin1Char('A');
    typeInto(section->sellerNameArabic(), tooLong);
    EXPECT_EQ(state().settings.currencyTax.sellerNameArabic, tooLong);  // kept as typed, not cut
    EXPECT_EQ(section->sellerNameArabic()->input()->errorText(), trKey("settings.taxInvoice.nameTooLong"));
    typeInto(section->sellerNameEnglish(), QString(256, QLatin1Char('e')));
    EXPECT_EQ(section->sellerNameEnglish()->input()->errorText(), trKey("settings.taxInvoice.nameTooLong"));
    typeInto(section->sellerNameEnglish(), QStringLiteral("Corner Trading"));
    EXPECT_EQ(section->sellerNameEnglish()->input()->errorText(), QString());
    const struct {
        const char* typed;
        bool valid;
    } numbers[] = {{"30000000000003", false},
                   {"300000000000001", false},
                   {"200000000000003", false},
                   {"3000000000A0003", false},
                   {"300000000000003", true}};
    for (const auto& number : numbers) {
        typeInto(section->vatNumber(), QString::fromLatin1(number.typed));
        EXPECT_EQ(section->vatNumber()->input()->errorText(),
                  number.valid ? QString() : trKey("settings.taxInvoice.vatNumberInvalid"))
            << number.typed;
    }

    const auto stored = [this] {
        return store.getString(QStringLiteral("settings_currency_extra")).value_or(QString());
    };
    clickSave();
    ASSERT_TRUE(answerAdminPassword(Answer::right));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !snacks().isEmpty(); }));
    EXPECT_EQ(snacks().last(), trKey("settings.taxInvoice.nameTooLong"));
    EXPECT_TRUE(state().hasUnsavedChanges);
    EXPECT_FALSE(stored().contains(tooLong));

    typeInto(section->sellerNameArabic(), longest);
    EXPECT_EQ(section->sellerNameArabic()->input()->errorText(), QString());
    clickSave();  // the password given a moment ago still holds
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !state().hasUnsavedChanges; }));
    EXPECT_TRUE(stored().contains(longest));
    EXPECT_EQ(database.scalar("SELECT seller_name_english || '|' || vat_number || '|' || length(seller_name_arabic) "
                              "FROM settings"),
              "Corner Trading|300000000000003|128");
    EXPECT_EQ(EffectiveSettings::current().sellerNameArabic, longest);
    EXPECT_EQ(EffectiveSettings::current().vatNumber, QStringLiteral("300000000000003"));
    EXPECT_TRUE(EffectiveSettings::current().issueTaxInvoices);
}

// The tax invoice card with a refused VAT number, in both themes and languages, into
// AMBREL_SCREENSHOT_DIR.
TEST_F(SettingsPageTest, TaxInvoiceCardScreenshots) {
    const QString out = Screenshots::directory();
    if (out.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    for (const bool dark : {false, true}) {
        AppTheme::apply(dark, false);
        for (const char* locale : {"en", "ar"}) {
            Localization::instance().setLocale(QString::fromLatin1(locale));
            openPage(QSize(1280, 900));
            CurrencyTaxSection* section = page->currencyTax();
            settingsCubit->updateCurrencyTax(
                state().settings.currencyTax.copyWith({.currency = QStringLiteral("SAR"),
                                                       .issueTaxInvoices = true,
                                                       .sellerNameArabic = QStringLiteral("مؤسسة النور للتجارة"),
                                                       .sellerNameEnglish = QStringLiteral("Al Noor Trading"),
                                                       .vatNumber = QStringLiteral("31012239350000"),
                                                       .sellerAddress = QStringLiteral("King Fahd Road, Riyadh")}));
            page->scrollArea()->ensureWidgetVisible(section->vatNumber(), 0, 200);
            TestEnv::waitForAnimations(window.get());
            EXPECT_TRUE(Screenshots::save(window.get(), out, QStringLiteral("settings_tax_invoice"), dark,
                                          QString::fromLatin1(locale), QSize(1280, 900)));
            closePage();
        }
    }
    Screenshots::restoreDefaults();
}

// The e-receipt's RIN is nine digits and its branch code digits, each needing the other; a
// wrong one is named where it is typed and stops the save; a right pair is stored and acted on.
TEST_F(SettingsPageTest, TheEReceiptCodesAreCheckedBeforeTheyAreStored) {
    openPage();
    CurrencyTaxSection* section = page->currencyTax();
    const struct {
        const char* rin;
        const char* branch;
        const char* rinProblem;
        const char* branchProblem;
    } cases[] = {
        {"12345678", "0", "settings.eReceipt.rinInvalid", nullptr},
        {"12345678X", "0", "settings.eReceipt.rinInvalid", nullptr},
        {"", "0", "settings.eReceipt.rinRequired", nullptr},
        {"123456789", "", nullptr, "settings.eReceipt.branchCodeRequired"},
        {"123456789", "B1", nullptr, "settings.eReceipt.branchCodeInvalid"},
        {"", "", nullptr, nullptr},
        {"123456789", "0", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rin) + "/" + c.branch);
        typeInto(section->etaRin(), QString::fromLatin1(c.rin));
        typeInto(section->etaBranchCode(), QString::fromLatin1(c.branch));
        EXPECT_EQ(section->etaRin()->input()->errorText(), c.rinProblem ? trKey(c.rinProblem) : QString());
        EXPECT_EQ(section->etaBranchCode()->input()->errorText(), c.branchProblem ? trKey(c.branchProblem) : QString());
    }
    typeInto(section->etaRin(), QStringLiteral("1234"));
    clickSave();
    ASSERT_TRUE(answerAdminPassword(Answer::right));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !snacks().isEmpty(); }));
    EXPECT_EQ(snacks().last(), trKey("settings.eReceipt.rinInvalid"));
    EXPECT_TRUE(state().hasUnsavedChanges);

    typeInto(section->etaRin(), QStringLiteral("123456789"));
    clickSave();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !state().hasUnsavedChanges; }));
    EXPECT_EQ(EffectiveSettings::current().etaRin, QStringLiteral("123456789"));
    EXPECT_EQ(EffectiveSettings::current().etaBranchCode, QStringLiteral("0"));
}

// The e-receipt card in both themes and languages, into AMBREL_SCREENSHOT_DIR.
TEST_F(SettingsPageTest, EReceiptCardScreenshots) {
    const QString out = Screenshots::directory();
    if (out.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    for (const bool dark : {false, true}) {
        AppTheme::apply(dark, false);
        for (const char* locale : {"en", "ar"}) {
            Localization::instance().setLocale(QString::fromLatin1(locale));
            openPage(QSize(1280, 900));
            CurrencyTaxSection* section = page->currencyTax();
            settingsCubit->updateCurrencyTax(state().settings.currencyTax.copyWith(
                {.etaRin = QStringLiteral("12345678"), .etaBranchCode = QStringLiteral("0")}));
            page->scrollArea()->ensureWidgetVisible(section->exportEReceipts(), 0, 200);
            TestEnv::waitForAnimations(window.get());
            EXPECT_TRUE(Screenshots::save(window.get(), out, QStringLiteral("settings_e_receipt"), dark,
                                          QString::fromLatin1(locale), QSize(1280, 900)));
            closePage();
        }
    }
    Screenshots::restoreDefaults();
}

TEST_F(SettingsPageTest, ChoosingALanguageSwitchesTheDisplayAtOnceAndASaveAppliesTheSavedOne) {
    openPage();
    // Only languages with a translation are offered, each stored in English and named in its own
    // language, whatever the display's.
    EXPECT_EQ(page->general()->language()->items(),
              (QList<QVariant>{QStringLiteral("English"), QStringLiteral("Arabic")}));
    EXPECT_EQ(Localization::instance().locale(), QStringLiteral("en"));
    const auto shownLanguages = [this] {
        QStringList shown;
        QComboBox* combo = page->general()->language()->combo();
        for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
        return shown;
    };
    const QStringList ownNames{QStringLiteral("English"), QStringLiteral("العربية")};
    EXPECT_EQ(shownLanguages(), ownNames);

    chooseText(page->general()->language(), QStringLiteral("Arabic"));
    EXPECT_TRUE(state().hasUnsavedChanges);
    EXPECT_EQ(Localization::instance().locale(), QStringLiteral("ar"));
    // The page builds itself again in Arabic.
    EXPECT_TRUE(TestEnv::waitFor([&] { return page->header()->titleLabel()->text() == trKey("settings.page.title"); }))
        << page->header()->titleLabel()->text().toStdString();
    EXPECT_EQ(page->general()->language()->selected()->toString(), QStringLiteral("Arabic"));
    EXPECT_EQ(shownLanguages(), ownNames);

    // A reset brings English back into the model; the display follows once it is saved.
    settingsCubit->restoreDefaults();
    EXPECT_EQ(Localization::instance().locale(), QStringLiteral("ar"));
    clickSave();
    ASSERT_TRUE(answerAdminPassword());
    ASSERT_TRUE(TestEnv::waitUntil([] { return Localization::instance().locale() == QLatin1String("en"); }));
}

// Scrolling the page over a drop-down must not change the setting under the pointer.
TEST_F(SettingsPageTest, TheWheelOverADropDownScrollsThePageUntilTheDropDownHasTheFocus) {
    AppScrollBehavior::install();
    openPage(QSize(1280, 400));
    QComboBox* combo = page->general()->timezone()->combo();
    QScrollArea* area = nullptr;
    for (QWidget* w = combo; w && !area; w = w->parentWidget()) area = qobject_cast<QScrollArea*>(w);
    ASSERT_NE(area, nullptr);
    ASSERT_GT(area->verticalScrollBar()->maximum(), 0);
    const auto wheelDown = [](QWidget* w) {
        const QPointF local = QRectF(w->rect()).center();
        QWheelEvent event(local, QPointF(w->mapToGlobal(local.toPoint())), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        qt_sendSpontaneousEvent(w, &event);  // as from the mouse: it travels up to the parents
    };
    const int index = combo->currentIndex();
    const int scrolled = area->verticalScrollBar()->value();
    wheelDown(combo);
    EXPECT_EQ(combo->currentIndex(), index);
    EXPECT_FALSE(combo->hasFocus());
    EXPECT_FALSE(state().hasUnsavedChanges);
    EXPECT_GT(area->verticalScrollBar()->value(), scrolled);

    // With the keyboard focus the wheel chooses, as the user asked for it.
    QApplication::setActiveWindow(window.get());
    combo->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return combo->hasFocus(); }));
    wheelDown(combo);
    EXPECT_EQ(combo->currentIndex(), index + 1);
    EXPECT_TRUE(state().hasUnsavedChanges);
}

TEST_F(SettingsPageTest, AStaleDefaultUnitIsClearedOnceTheUnitsLoadAndSaveIsEnabled) {
    addUnit("Piece");
    addUnit("Box");
    settingsCubit->updateInventory(state().settings.inventory.copyWith({.defaultUnitId = 999}));
    TestEnv::wait(settingsCubit->save());
    ASSERT_FALSE(state().hasUnsavedChanges);

    openPage();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !state().settings.inventory.defaultUnitId.has_value(); }));
    EXPECT_TRUE(state().hasUnsavedChanges);
    EXPECT_TRUE(page->header()->saveButton()->acceptsTaps());
    SettingsDropdown* units = page->inventory()->defaultUnit()->dropdown();
    EXPECT_EQ(units->items().size(), 2);
    EXPECT_FALSE(units->selected());
    EXPECT_EQ(units->placeholder(), trKey("settings.inventory.selectDefaultUnit"));
    units->choose(1);
    EXPECT_EQ(state().settings.inventory.defaultUnitId, units->items().at(1).toInt());
}

TEST_F(SettingsPageTest, WithoutUnitsTheFieldIsDisabledAndTheStoredUnitStays) {
    settingsCubit->updateInventory(state().settings.inventory.copyWith({.defaultUnitId = 7}));
    TestEnv::wait(settingsCubit->save());
    openPage();
    SettingsDropdown* units = page->inventory()->defaultUnit()->dropdown();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return units->placeholder() == trKey("settings.inventory.noUnits"); }));
    EXPECT_FALSE(units->combo()->isEnabled());
    TestEnv::flushEvents();
    EXPECT_EQ(state().settings.inventory.defaultUnitId, 7);
    EXPECT_FALSE(state().hasUnsavedChanges);

    // Without a unit state holder the card still shows, the field disabled.
    InventorySettingsSection alone(InventorySettings{}, {}, nullptr);
    EXPECT_FALSE(alone.defaultUnit()->dropdown()->combo()->isEnabled());
    EXPECT_EQ(alone.defaultUnit()->dropdown()->placeholder(), trKey("settings.inventory.unitsUnavailable"));
}

TEST(SettingsTexts, DefaultsAndUnitsSpeakTheDisplayLanguage) {
    const struct {
        const char* locale;
        QString cashier;
        QString width;
        QString role;
        QString store;
    } cases[] = {
        {"en", "Cashier: Alex R.", "80 mm", "Administrator", "My Store"},
        {"ar", QString::fromUtf8("الكاشير: سارة م."), QString::fromUtf8("80 مم"), QString::fromUtf8("مدير النظام"),
         QString::fromUtf8("متجري")},
    };
    for (const auto& c : cases) {
        Localization::instance().setLocale(QString::fromLatin1(c.locale));
        ReceiptPreviewCard preview(ReceiptSettings{});
        EXPECT_EQ(preview.cashierLine()->text(), c.cashier);
        ReceiptSection receipt(ReceiptSettings{}, {});
        EXPECT_TRUE(receipt.width()->combo()->findText(c.width) >= 0) << c.locale;
        SecuritySettings security;
        security.role = QStringLiteral("Administrator");
        SecuritySection section(security, {}, {});
        EXPECT_EQ(section.roleLabel()->text(), c.role);
        SettingsModel model;
        model.general.storeName = QStringLiteral("My Store");
        OverviewCardsSection overview(model);
        EXPECT_EQ(overview.cards().first()->valueView()->text(), c.store);
        model.general.storeName = QStringLiteral("Nile Market");
        overview.setModel(model);
        EXPECT_EQ(overview.cards().first()->valueView()->text(), "Nile Market");
    }
    Localization::instance().setLocale(QStringLiteral("en"));
}

TEST_F(SettingsPageTest, ThresholdBadgesTakeThePluralOfTheirCount) {
    const struct {
        const char* locale;
        int step;
        QString text;
    } cases[] = {
        {"en", 1, "1 unit"},
        {"en", 10, "10 units"},
        {"ar", 1, QString::fromUtf8("وحدة واحدة")},
        {"ar", 2, QString::fromUtf8("وحدتان")},
        {"ar", 10, QString::fromUtf8("10 وحدات")},
        {"ar", 11, QString::fromUtf8("11 وحدةً")},
    };
    for (const auto& c : cases) {
        Localization::instance().setLocale(QString::fromLatin1(c.locale));
        openPage();
        page->inventory()->criticalStock()->slideTo(c.step);
        EXPECT_EQ(page->inventory()->criticalStock()->badgeLabel()->text(), c.text) << c.locale << " " << c.step;
    }
    Localization::instance().setLocale(QStringLiteral("en"));
}

TEST_F(SettingsPageTest, ThresholdSlidersStoreWholeNumbers) {
    openPage();
    page->inventory()->criticalStock()->slideTo(12);
    EXPECT_EQ(state().settings.inventory.criticalStockThreshold, 12);
    EXPECT_EQ(page->inventory()->criticalStock()->badgeLabel()->text(), QStringLiteral("12 units"));
    page->inventory()->lowStock()->slideTo(55);
    EXPECT_EQ(state().settings.inventory.lowStockThreshold, 55);
    // Independent of each other.
    page->inventory()->criticalStock()->slideTo(50);
    EXPECT_EQ(state().settings.inventory.criticalStockThreshold, 50);
    EXPECT_EQ(state().settings.inventory.lowStockThreshold, 55);
}

TEST_F(SettingsPageTest, TheReceiptPreviewFollowsTheReceiptSection) {
    openPage();
    ReceiptSection* receipt = page->receipt();
    for (SettingsSwitchTile* tile : {receipt->showLogo(), receipt->showTax(), receipt->showCashier()})
        tile->toggle()->click();
    const ReceiptSettings held = state().settings.receipt;
    EXPECT_FALSE(held.showLogo || held.showTax || held.showCashier);
    ReceiptPreviewCard* preview = receipt->preview();
    EXPECT_TRUE(preview->logo()->isHidden());
    EXPECT_TRUE(preview->taxLine()->isHidden());
    EXPECT_TRUE(preview->cashierLine()->isHidden());
    EXPECT_FALSE(preview->header()->isHidden());
    EXPECT_FALSE(preview->footer()->isHidden());

    receipt->width()->choose(2);
    EXPECT_EQ(state().settings.receipt.widthMm, 112);
    typeInto(receipt->header(), QStringLiteral("Corner Shop"));
    EXPECT_EQ(state().settings.receipt.header, QStringLiteral("Corner Shop"));
    EXPECT_EQ(preview->header()->text(), QStringLiteral("Corner Shop"));
}

// The store's details and the receipt's texts typed on the page are the shop's: saved into the
// settings row, they are what a start with another till's preferences shows; the paper stays
// this till's.
TEST_F(SettingsPageTest, TheStoresDetailsAndReceiptTextsAreSavedForTheShop) {
    openPage();
    StoreInformationSection* store = page->storeInfo();
    typeInto(store->phone(), QStringLiteral("011 555 0101"));
    typeInto(store->email(), QStringLiteral("shop@example.com"));
    typeInto(store->address(), QStringLiteral("King Fahd Road"));
    typeInto(store->website(), QStringLiteral("shop.example.com"));
    typeInto(store->taxNumber(), QStringLiteral("CR-1010"));
    typeInto(page->receipt()->header(), QStringLiteral("Welcome"));
    typeInto(page->receipt()->footer(), QStringLiteral("Thank you"));
    page->receipt()->width()->choose(0);
    clickSave();
    ASSERT_TRUE(answerAdminPassword(Answer::right));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !state().hasUnsavedChanges; }));
    EXPECT_EQ(database.scalar("SELECT store_phone || '|' || store_email || '|' || store_address || '|' || "
                              "store_website || '|' || store_tax_number || '|' || receipt_header || '|' || "
                              "receipt_footer FROM settings"),
              "011 555 0101|shop@example.com|King Fahd Road|shop.example.com|CR-1010|Welcome|Thank you");
    const int paper = state().settings.receipt.widthMm;
    EXPECT_NE(paper, ReceiptSettings{}.widthMm);
    closePage();

    QTemporaryDir otherDir;
    PreferenceStore otherStore(otherDir.filePath(QStringLiteral("preferences.json")));
    auto other =
        std::make_shared<SettingsCubit>(theme, std::make_shared<SettingsPreferencesService>(otherStore), repository);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return other->loadStatus() == SettingsCubit::LoadStatus::loaded; }));
    EXPECT_EQ(other->state().settings.storeInfo.phone, QStringLiteral("011 555 0101"));
    EXPECT_EQ(other->state().settings.storeInfo.taxNumber, QStringLiteral("CR-1010"));
    EXPECT_EQ(other->state().settings.receipt.footer, QStringLiteral("Thank you"));
    EXPECT_EQ(other->state().settings.receipt.widthMm, ReceiptSettings{}.widthMm);
    EXPECT_EQ(EffectiveSettings::current().storePhone, QStringLiteral("011 555 0101"));
    other->close();
}

TEST_F(SettingsPageTest, TheReceiptPaperOffersTheRollsAndA4Sheets) {
    openPage();
    SettingsDropdown* width = page->receipt()->width();
    QStringList offered;
    for (int i = 0; i < width->combo()->count(); ++i) offered << width->combo()->itemText(i);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("58 mm"), QStringLiteral("80 mm"), QStringLiteral("112 mm"),
                                    trKey("settings.receipt.widthA4")}));
    width->choose(3);
    EXPECT_EQ(state().settings.receipt.widthMm, 210);
    EXPECT_EQ(ReceiptPapers::fromWidthMm(state().settings.receipt.widthMm), ReceiptPaper::a4);
}

TEST_F(SettingsPageTest, TheSessionTimeoutIsRoundedAndClamped) {
    openPage();
    struct Case {
        const char* typed;
        int stored;
    };
    for (const Case& c : {Case{"12.5", 13}, Case{"12.4", 12}, Case{"250", 100}, Case{"-3", 0}}) {
        SCOPED_TRACE(c.typed);
        typeInto(page->security()->sessionTimeout()->input(), QString::fromLatin1(c.typed));
        EXPECT_EQ(state().settings.security.sessionTimeoutMinutes, c.stored);
        EXPECT_EQ(page->security()->sessionTimeout()->input()->text(), QString::fromLatin1(c.typed));
    }
    typeInto(page->security()->sessionTimeout()->input(), QString());
    EXPECT_EQ(state().settings.security.sessionTimeoutMinutes, 0);
    EXPECT_EQ(page->security()->avatarLabel()->text(), QStringLiteral("?"));
    EXPECT_EQ(page->security()->roleLabel()->text(), QStringLiteral("Administrator"));
}

TEST_F(SettingsPageTest, ChangingThePasswordAsksForTheCurrentOneEveryTime) {
    openPage();
    // A refused verification ends it before the new password is asked.
    page->security()->changePasswordButton()->click();
    ASSERT_TRUE(answerAdminPassword(Answer::cancel));
    EXPECT_EQ(openDialog<AdminNewPasswordDialog>(), nullptr);

    for (int round = 0; round < 2; ++round) {
        page->security()->changePasswordButton()->click();
        ASSERT_TRUE(answerAdminPassword(Answer::right)) << round;
        auto* next = waitForDialog<AdminNewPasswordDialog>();
        ASSERT_NE(next, nullptr) << round;
        next->reject();
        TestEnv::flushEvents();
    }
    EXPECT_FALSE(state().hasUnsavedChanges);
}

TEST_F(SettingsPageTest, TheDarkSwatchIsHeldAndStoredAtOnce) {
    openPage();
    QList<ThemeSwatch*> swatches = page->appearance()->swatches();
    ASSERT_EQ(swatches.size(), 3);
    EXPECT_TRUE(swatches[2]->isSelected());  // system by default
    swatches[1]->click();
    EXPECT_EQ(state().settings.appearance.themeMode, ThemeModeOption::dark);
    EXPECT_TRUE(state().hasUnsavedChanges);
    EXPECT_TRUE(swatches[1]->isSelected());
    EXPECT_FALSE(swatches[2]->isSelected());
    EXPECT_EQ(theme->getThemeMode(), ThemeModeOption::dark);
    // The switches wait for Save.
    page->appearance()->tiles()[2]->toggle()->click();
    EXPECT_TRUE(state().settings.appearance.largeText);
    EXPECT_FALSE(preferences->applyOrSeedAppearanceExtra(AppearanceSettings{}).largeText);
}

TEST_F(SettingsPageTest, EditsSurviveLeavingAndReenteringThePage) {
    openPage();
    typeInto(page->storeInfo()->email(), QStringLiteral("shop@example.com"));
    closePage();
    openPage();
    EXPECT_EQ(page->storeInfo()->email()->text(), QStringLiteral("shop@example.com"));
    EXPECT_TRUE(page->header()->saveButton()->acceptsTaps());
}

TEST_F(SettingsPageTest, TheHeaderStacksBelow640AndThePreviewsBelow720) {
    for (const int width : {639, 640}) {
        QWidget window;
        auto* header = new PageHeaderSection(false, false, {}, {}, &window);
        header->resize(width, 120);
        window.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(header->row()->isSideBySide(), width >= 640) << width;
    }
    for (const int windowWidth : {1280, 780}) {
        openPage(QSize(windowWidth, 720));
        for (ResponsiveRow* split :
             {page->currencyTax()->split(), page->receipt()->split(), page->inventory()->split()}) {
            EXPECT_EQ(split->isSideBySide(), split->width() >= 720) << windowWidth << " " << split->width();
            EXPECT_EQ(split->isSideBySide(), windowWidth == 1280) << windowWidth;
        }
        closePage();
    }
}

}  // namespace
