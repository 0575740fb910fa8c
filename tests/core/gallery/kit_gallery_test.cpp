// Renders every component of the shared kit in light and dark, English and Arabic, into PNG
// files in $AMBREL_SCREENSHOT_DIR, so the kit can be looked at without starting the app.
#include "core/components/auth_layout.h"
#include "core/components/desktop_detail_dialog.h"
#include "core/components/status_chip.h"
#include "core/dialogs/app_confirm_dialog.h"
#include "core/localization/localization.h"
#include "core/theme/app_assets.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/widgets/app_animation.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/desktop_scrollable_table.h"
#include "core/widgets/filter_dropdown.h"
#include "core/widgets/form_dialog_header.h"
#include "core/widgets/keyboard_shortcut_chip.h"
#include "core/widgets/material_icon_view.h"
#include "core/widgets/page_header.h"
#include "core/widgets/screen_scale.h"
#include "core/widgets/search_select_dropdown.h"
#include "support/test_env.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct Variant {
    bool dark;
    QString locale;
    QString suffix() const { return (dark ? QStringLiteral("dark_") : QStringLiteral("light_")) + locale; }
    bool ar() const { return locale == QLatin1String("ar"); }
    // sample data in the gallery's language
    QString t(const char* en, const char* arabic) const {
        return ar() ? QString::fromUtf8(arabic) : QString::fromUtf8(en);
    }
};

// The window's picture with the given top-level overlays (menus, dialogs) drawn where they are.
QImage composite(QWidget* window, const QList<QWidget*>& overlays = {}) {
    QImage image = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&image);
    for (QWidget* overlay : overlays) {
        if (!overlay || !overlay->isVisible()) continue;
        const QPoint at = window->mapFromGlobal(overlay->mapToGlobal(QPoint(0, 0)));
        painter.drawPixmap(at, overlay->grab());
    }
    return image;
}

class Page : public QWidget {
public:
    Page() {
        setAutoFillBackground(true);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(32, 28, 32, 28);
        column->setSpacing(18);
        column_ = column;
    }
    QVBoxLayout* column() const { return column_; }

    // A titled row of samples.
    QHBoxLayout* section(const QString& title) {
        auto* label = new AppLabel(title, AppTextStyles::caption(), this);
        label->setColor(&AppThemeColors::primary);
        column_->addWidget(label);
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        column_->addLayout(row);
        return row;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), AppTheme::colors().background);
    }

private:
    QVBoxLayout* column_;
};

class KitGallery : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = qEnvironmentVariable("AMBREL_SCREENSHOT_DIR");
        if (dir_.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
        QDir().mkpath(dir_);
    }
    void TearDown() override {
        AppTheme::apply(false, false);
        Localization::instance().setLocale(QStringLiteral("en"));
        ScreenScale::instance().setWindowSize(QSize(1280, 720));
    }

    static QList<Variant> variants() {
        return {{false, QStringLiteral("en")},
                {true, QStringLiteral("en")},
                {false, QStringLiteral("ar")},
                {true, QStringLiteral("ar")}};
    }

    void forEachVariant(const std::function<void(const Variant&)>& render) {
        for (const Variant& v : variants()) {
            AppTheme::apply(v.dark, false);
            Localization::instance().setLocale(v.locale);
            render(v);
        }
    }

    void save(const QImage& image, const QString& name, const Variant& v) {
        const QString path = QDir(dir_).filePath(name + QStringLiteral("_") + v.suffix() + QStringLiteral(".png"));
        ASSERT_TRUE(image.save(path)) << path.toStdString();
    }

    std::unique_ptr<QWidget> window(QWidget* content, QSize size) {
        auto win = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(win.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        win->resize(size);
        ScreenScale::instance().setWindowSize(size);
        win->show();
        TestEnv::waitForAnimations();
        return win;
    }

    QString dir_;
};

TEST_F(KitGallery, Foundations) {
    forEachVariant([&](const Variant& v) {
        auto* page = new Page;
        // colour roles
        auto* swatches = new QWidget(page);
        auto* grid = new QGridLayout(swatches);
        grid->setSpacing(6);
        int i = 0;
        for (const auto& [name, role] : AppThemeColors::roles()) {
            auto* cell = new QWidget(swatches);
            auto* cellRow = new QHBoxLayout(cell);
            cellRow->setContentsMargins(0, 0, 0, 0);
            cellRow->setSpacing(6);
            auto* chip = new DecoratedBox([role = role](const DecoratedBox&) {
                BoxDecoration d;
                d.fill = AppTheme::colors().*role;
                d.border = AppTheme::colors().outlineVariant;
                d.radii = CornerRadii::all(6);
                return d;
            });
            chip->setFixedSize(26, 26);
            cellRow->addWidget(chip);
            auto* label = new AppLabel(QString::fromLatin1(name), AppTextStyles::bodySmall().withSize(11), cell);
            label->setFixedWidth(150);
            cellRow->addWidget(label);
            grid->addWidget(cell, i / 6, i % 6);
            ++i;
        }
        page->column()->addWidget(new AppLabel(v.t("Colour roles", "أدوار الألوان"), AppTextStyles::title(), page));
        page->column()->addWidget(swatches);

        // type scale
        page->column()->addWidget(new AppLabel(v.t("Type scale", "سلم الخطوط"), AppTextStyles::title(), page));
        struct Sample {
            const char* name;
            AppTextStyle style;
        };
        const QList<Sample> samples = {{"largeTitle 22", AppTextStyles::largeTitle()},
                                       {"headline 20", AppTextStyles::headline()},
                                       {"title 16", AppTextStyles::title()},
                                       {"body 14", AppTextStyles::body()},
                                       {"bodySmall 13", AppTextStyles::bodySmall()},
                                       {"caption 11", AppTextStyles::caption()},
                                       {"mono 13", AppTextStyles::mono()}};
        auto* types = new QWidget(page);
        auto* typeGrid = new QGridLayout(types);
        typeGrid->setHorizontalSpacing(24);
        typeGrid->setVerticalSpacing(4);
        int r = 0;
        for (const Sample& s : samples) {
            auto* name = new AppLabel(QString::fromLatin1(s.name), AppTextStyles::caption(), types);
            typeGrid->addWidget(name, r, 0);
            typeGrid->addWidget(
                new AppLabel(v.t("Desk lamp, 12 in stock — SKU-0042", "مصباح مكتب، 12 في المخزون — SKU-0042"), s.style,
                             types),
                r, 1);
            ++r;
        }
        typeGrid->setColumnStretch(1, 1);
        page->column()->addWidget(types);

        // icons
        page->column()->addWidget(new AppLabel(v.t("Icons", "الأيقونات"), AppTextStyles::title(), page));
        auto* icons = new QHBoxLayout;
        icons->setSpacing(10);
        for (const char* asset :
             {AppAssets::dashboardIcon, AppAssets::productIcon, AppAssets::categoryIcon, AppAssets::supplierIcon,
              AppAssets::stockReceiptsIcon, AppAssets::posIcon, AppAssets::saleHistoryIcon,
              AppAssets::stockAdjustmentIcon, AppAssets::reportIcon, AppAssets::settingsIcon, AppAssets::logo}) {
            auto* tile = new DecoratedBox([](const DecoratedBox&) {
                BoxDecoration d;
                d.fill = AppTheme::colors().sidebarBackground;
                d.radii = CornerRadii::all(8);
                return d;
            });
            tile->setFixedSize(40, 40);
            auto* pic = new QWidget(tile);
            pic->setGeometry(8, 8, 24, 24);
            const QString path = QString::fromLatin1(asset);
            pic->installEventFilter(new QObject(pic));
            struct Painter : QObject {
                QString path;
                bool eventFilter(QObject* o, QEvent* e) override {
                    if (e->type() == QEvent::Paint) {
                        QPainter p(static_cast<QWidget*>(o));
                        p.setRenderHint(QPainter::Antialiasing);
                        AppAssets::paint(p, static_cast<QWidget*>(o)->rect(), path);
                        return true;
                    }
                    return false;
                }
            };
            auto* painterFilter = new Painter;
            painterFilter->path = path;
            painterFilter->setParent(pic);
            pic->installEventFilter(painterFilter);
            icons->addWidget(tile);
        }
        for (const char* name :
             {"inventory_2_outlined", "search", "close", "delete_outline", "edit", "add_circle_outline", "grid_view",
              "content_copy", "check", "payments", "tune", "warehouse", "info_outline", "error_outline", "refresh",
              "expand_more", "search_off", "notes", "sell"}) {
            icons->addWidget(new MaterialIconView(QString::fromLatin1(name), 22, &AppThemeColors::onSurface, page));
        }
        icons->addStretch(1);
        page->column()->addLayout(icons);
        page->column()->addStretch(1);
        auto win = window(page, QSize(1280, 760));
        save(composite(win.get()), QStringLiteral("foundations"), v);
    });
}

TEST_F(KitGallery, ButtonsFieldsAndChips) {
    forEachVariant([&](const Variant& v) {
        auto* page = new Page;
        page->column()->addWidget(new PageHeader(
            v.t("Products", "المنتجات"),
            v.t("Manage your catalogue, prices and stock levels", "إدارة الكتالوج والأسعار ومستويات المخزون"),
            {new SecondaryButton(
                 v.t("Export", "تصدير"), [] {}, QStringLiteral("file_download")),
             new PrimaryButton(
                 v.t("New product", "منتج جديد"), [] {}, QStringLiteral("add"))}));

        auto* buttons = page->section(v.t("BUTTONS", "الأزرار"));
        auto* primary = new PrimaryButton(v.t("Save changes", "حفظ التغييرات"), [] {});
        primary->setFixedWidth(170);
        buttons->addWidget(primary);
        auto* loading = new PrimaryButton(v.t("Saving", "جارٍ الحفظ"), [] {});
        loading->setFixedWidth(120);
        loading->setLoading(true);
        buttons->addWidget(loading);
        auto* disabled = new PrimaryButton(v.t("Disabled", "معطّل"));
        disabled->setFixedWidth(120);
        buttons->addWidget(disabled);
        auto* secondary = new SecondaryButton(v.t("Cancel", "إلغاء"), [] {});
        secondary->setFixedWidth(120);
        buttons->addWidget(secondary);
        buttons->addWidget(new PrimaryButton(
            v.t("Add item", "إضافة عنصر"), [] {}, QStringLiteral("add")));
        auto* iconLoading = new PrimaryButton(
            v.t("Uploading", "جارٍ الرفع"), [] {}, QStringLiteral("upload"));
        iconLoading->setLoading(true);
        buttons->addWidget(iconLoading);
        buttons->addWidget(new SecondaryButton(
            v.t("Retry", "إعادة المحاولة"), [] {}, QStringLiteral("refresh")));
        buttons->addStretch(1);

        auto* fields = page->section(v.t("TEXT FIELDS", "حقول النص"));
        CustomTextField::Options nameOptions;
        nameOptions.hint = v.t("e.g. Desk lamp", "مثال: مصباح مكتب");
        nameOptions.maxLines = 1;
        auto* name = new CustomTextField(v.t("Product name", "اسم المنتج"), nameOptions);
        fields->addWidget(name, 1, Qt::AlignTop);
        CustomTextField::Options priceOptions;
        priceOptions.prefixText = QStringLiteral("$ ");
        priceOptions.supportingText = v.t("Price the customer pays", "السعر الذي يدفعه الزبون");
        priceOptions.maxLines = 1;
        auto* price = new CustomTextField(v.t("Selling price", "سعر البيع"), priceOptions);
        price->setText(QStringLiteral("24.90"));
        fields->addWidget(price, 1, Qt::AlignTop);
        CustomTextField::Options skuOptions;
        skuOptions.maxLines = 1;
        skuOptions.validator = [&v](const QString&) {
            return std::optional<QString>(v.t("This field is required", "هذا الحقل مطلوب"));
        };
        auto* sku = new CustomTextField(QStringLiteral("SKU"), skuOptions);
        sku->validate();
        fields->addWidget(sku, 1, Qt::AlignTop);
        CustomTextField::Options notesOptions;
        notesOptions.hint = v.t("Anything worth knowing", "أي ملاحظة مفيدة");
        auto* notes = new CustomTextField(v.t("Notes", "ملاحظات"), notesOptions);
        notes->setText(v.t("Fragile: keep upright.\nReorder from the usual supplier.",
                           "قابل للكسر: يُحفظ قائمًا.\nيُعاد الطلب من المورد المعتاد."));
        fields->addWidget(notes, 1, Qt::AlignTop);

        auto* inputs = page->section(v.t("INPUT STYLES", "أنماط الإدخال"));
        auto* search = new AppInputField([&v] {
            return AppDecorations::searchField(
                v.t("Search by name, SKU or barcode", "ابحث بالاسم أو الرمز أو الباركود"), QApplication::activeWindow(),
                QStringLiteral("search"));
        });
        search->setFixedWidth(360);
        inputs->addWidget(search);
        auto* plain = new AppInputField([] { return AppDecorations::inputField(QApplication::activeWindow()); });
        plain->setText(v.t("Focused field", "حقل نشط"));
        plain->setFixedWidth(240);
        inputs->addWidget(plain);
        inputs->addStretch(1);

        auto* chips = page->section(v.t("STATUS", "الحالة"));
        for (StatusType type :
             {StatusType::inStock, StatusType::lowStock, StatusType::outOfStock, StatusType::active,
              StatusType::inactive, StatusType::pending, StatusType::completed, StatusType::cancelled})
            chips->addWidget(new StatusChip(StatusTypeLabel::label(type), type));
        chips->addWidget(new StatusPill(&AppThemeColors::successSoftBackground, &AppThemeColors::successSoftForeground,
                                        &AppThemeColors::successSoftAccent, v.t("Completed", "مكتمل")));
        chips->addWidget(new StatusPill(&AppThemeColors::warningSoftBackground, &AppThemeColors::warningSoftForeground,
                                        &AppThemeColors::warningSoftAccent, v.t("Draft", "مسودة")));
        chips->addWidget(new KeyboardShortcutChip(QStringLiteral("Ctrl+↵"), true));
        chips->addWidget(new KeyboardShortcutChip(QStringLiteral("Del")));
        chips->addStretch(1);

        auto* boxes = page->section(v.t("DECORATIONS AND CARDS", "الزخارف والبطاقات"));
        auto addBox = [&](const QString& label, DecoratedBox::DecorationFn fn) {
            auto* box = new DecoratedBox(std::move(fn));
            auto* l = new QVBoxLayout(box);
            l->setContentsMargins(14, 12, 14, 12);
            l->addWidget(new AppLabel(label, AppTextStyles::bodySmall(), box));
            box->setMinimumSize(118, 60);
            boxes->addWidget(box);
            return box;
        };
        addBox(QStringLiteral("card"), [](const DecoratedBox& b) {
            AppDecorations::CardOptions options;
            options.context = &b;
            return AppDecorations::card(options);
        });
        addBox(QStringLiteral("elevatedCard"), [](const DecoratedBox&) {
            return AppDecorations::elevatedCard(AppTheme::colors().cardBorder, AppTheme::colors().surface);
        });
        addBox(QStringLiteral("glassPanel"), [](const DecoratedBox& b) { return AppDecorations::glassPanel(&b); });
        addBox(QStringLiteral("panel"), [](const DecoratedBox& b) { return AppDecorations::panel(&b); });
        addBox(QStringLiteral("readOnlyValueBox"),
               [](const DecoratedBox& b) { return AppDecorations::readOnlyValueBox(&b); });
        addBox(QStringLiteral("tagPill"),
               [](const DecoratedBox&) { return AppDecorations::tagPill(AppTheme::colors().success); });
        addBox(QStringLiteral("iconBadge"),
               [](const DecoratedBox&) { return AppDecorations::iconBadge(AppTheme::colors().primary); });
        auto* cardContent = new AppLabel(v.t("AppCard (hovered)", "بطاقة (عند المرور)"), AppTextStyles::bodySmall());
        cardContent->setContentsMargins(10, 0, 10, 0);
        auto* card = new AppCard(cardContent);
        card->setMinimumWidth(140);
        boxes->addWidget(card);
        boxes->addStretch(1);

        auto* headers = page->section(v.t("FORM DIALOG HEADER", "ترويسة نموذج"));
        auto* formHeader =
            new FormDialogHeader(QStringLiteral("category"), v.t("Add category", "إضافة فئة"),
                                 v.t("Group products so they are easier to find", "جمّع المنتجات ليسهل العثور عليها"));
        formHeader->setFixedWidth(460);
        headers->addWidget(formHeader);
        headers->addStretch(1);
        page->column()->addStretch(1);

        auto win = window(page, QSize(1280, 820));
        plain->editor()->setFocus();
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(card, &enter);
        TestEnv::waitForAnimations();
        save(composite(win.get()), QStringLiteral("buttons_fields_chips"), v);
    });
}

TEST_F(KitGallery, CompactPageHeader) {
    forEachVariant([&](const Variant& v) {
        auto* page = new Page;
        QList<QWidget*> actions;
        for (const char* label : {"Import", "Export", "Print"})
            actions << new SecondaryButton(
                v.t(label, label == QByteArray("Import")   ? "استيراد"
                           : label == QByteArray("Export") ? "تصدير"
                                                           : "طباعة"),
                [] {}, QStringLiteral("description"));
        actions << new PrimaryButton(
            v.t("New receipt", "إيصال جديد"), [] {}, QStringLiteral("add"));
        page->column()->addWidget(
            new PageHeader(v.t("Stock receipts", "إيصالات المخزون"),
                           v.t("Goods received from suppliers raise stock and set the cost price.",
                               "البضائع المستلمة من الموردين ترفع المخزون وتحدد سعر التكلفة."),
                           actions));
        page->column()->addStretch(1);
        auto win = window(page, QSize(1100, 300));
        save(composite(win.get()), QStringLiteral("page_header_compact"), v);
    });
}

TEST_F(KitGallery, Dropdowns) {
    forEachVariant([&](const Variant& v) {
        auto* page = new Page;
        auto* row = page->section(v.t("FILTER DROPDOWNS", "قوائم التصفية"));
        QList<DropdownItem> items = {{1, v.t("Beverages", "مشروبات")},
                                     {2, v.t("Snacks", "وجبات خفيفة")},
                                     {3, v.t("Household supplies and cleaning", "مستلزمات المنزل والتنظيف")},
                                     {4, v.t("Stationery", "قرطاسية")}};
        FilterDropdown::Options category;
        category.icon = QStringLiteral("category");
        category.label = v.t("Category", "الفئة");
        category.items = items;
        category.selected = items[1];
        category.onChanged = [](const std::optional<DropdownItem>&) {};
        category.onAdd = [] {};
        category.onEdit = [](const DropdownItem&) {};
        category.onDelete = [](const DropdownItem&) {};
        category.addLabel = v.t("Add category", "إضافة فئة");
        auto* categoryDropdown = new FilterDropdown(category);
        row->addWidget(categoryDropdown);
        FilterDropdown::Options unit;
        unit.icon = QStringLiteral("straighten");
        unit.label = v.t("Unit", "الوحدة");
        unit.items = {{1, QStringLiteral("kg")}, {2, QStringLiteral("pcs")}};
        unit.onChanged = [](const std::optional<DropdownItem>&) {};
        row->addWidget(new FilterDropdown(unit));
        row->addStretch(1);
        // pop-ups stay on the (800 wide) offscreen screen, so the page is that wide
        row = page->section(v.t("SEARCH AND SELECT", "البحث والاختيار"));

        struct Supplier {
            QString name;
            QString city;
            bool operator==(const Supplier& o) const { return name == o.name; }
        };
        SearchSelectDropdown<Supplier>::Options o;
        o.items = {{v.t("Acme Wholesale", "أكمي للجملة"), v.t("Algiers", "الجزائر")},
                   {v.t("Blue Harbor Foods", "مرفأ الأزرق للأغذية"), v.t("Oran", "وهران")},
                   {v.t("Cedar Paper Co.", "شركة الأرز للورق"), v.t("Constantine", "قسنطينة")},
                   {v.t("Delta Cleaning", "دلتا للتنظيف"), QString()}};
        o.value = o.items[1];
        o.itemLabel = [](const Supplier& s) { return s.name; };
        o.itemSubtitle = [](const Supplier& s) { return s.city; };
        o.icon = QStringLiteral("local_shipping");
        o.hintText = v.t("Choose a supplier", "اختر موردًا");
        o.emptyResultsText = v.t("No supplier matches your search", "لا يوجد مورد مطابق لبحثك");
        o.showClear = true;
        auto* supplier = new SearchSelectDropdown<Supplier>(o);
        supplier->setFixedWidth(380);
        row->addWidget(supplier);
        SearchSelectDropdown<Supplier>::Options empty = o;
        empty.value.reset();
        auto* emptySupplier = new SearchSelectDropdown<Supplier>(empty);
        emptySupplier->setFixedWidth(300);
        row->addWidget(emptySupplier);
        row->addStretch(1);
        page->column()->addStretch(1);

        auto win = window(page, QSize(800, 600));
        categoryDropdown->openMenu();
        TestEnv::waitForAnimations();
        QImage withMenu = composite(win.get(), {categoryDropdown->menu()});
        categoryDropdown->closeMenu();
        TestEnv::waitForAnimations();
        supplier->openView();
        TestEnv::waitForAnimations();
        QImage withView = composite(win.get(), {supplier->searchView()});
        supplier->searchInput()->setText(v.t("zzz", "ززز"));
        TestEnv::waitForAnimations();
        QImage noMatch = composite(win.get(), {supplier->searchView()});
        supplier->closeView();
        TestEnv::waitForAnimations();
        QImage both(withMenu.width(), withMenu.height() * 3, QImage::Format_ARGB32);
        QPainter painter(&both);
        painter.drawImage(0, 0, withMenu);
        painter.drawImage(0, withMenu.height(), withView);
        painter.drawImage(0, 2 * withMenu.height(), noMatch);
        painter.end();
        save(both, QStringLiteral("dropdowns"), v);
    });
}

DetailContent sampleDetail(const Variant& v) {
    DetailContent c;
    c.icon = QStringLiteral("inventory_2_outlined");
    c.entityLabel = v.t("Product", "منتج");
    c.title =
        v.t("Adjustable LED desk lamp with wireless charging base", "مصباح مكتب LED قابل للتعديل مع قاعدة شحن لاسلكي");
    c.headerChips = {new DetailHeaderChip(QStringLiteral("sell"), QStringLiteral("SKU-0042")),
                     new DetailHeaderChip(QStringLiteral("category"), v.t("Lighting", "الإضاءة")),
                     new DetailHeaderChip(QStringLiteral("inventory_2"), v.t("12 pcs", "12 قطعة")),
                     new DetailHeaderChip(QStringLiteral("payments"), QStringLiteral("1,234.5 USD")),
                     new StatusChip(StatusTypeLabel::label(StatusType::lowStock), StatusType::lowStock)};
    DesktopDetailFieldRow::Options mono;
    mono.monospace = true;
    mono.copyable = true;
    DesktopDetailFieldRow::Options warn;
    warn.monospace = true;
    warn.emphasized = true;
    warn.valueColor = ThemeColor(&AppThemeColors::warning);
    DesktopDetailFieldRow::Options emphasized;
    emphasized.emphasized = true;
    auto* general = new DesktopDetailCard(
        QStringLiteral("info_outline"), v.t("General Information", "معلومات عامة"),
        {new DesktopDetailFieldRow(v.t("Name", "الاسم"), c.title),
         new DesktopDetailFieldRow(QStringLiteral("SKU"), QStringLiteral("SKU-0042"), mono),
         new DesktopDetailFieldRow(v.t("Barcode", "الباركود"), QStringLiteral("6130001234567"), mono),
         new DesktopDetailFieldRow(v.t("Category", "الفئة"), v.t("Lighting", "الإضاءة"))});
    auto* inventory = new DesktopDetailCard(
        QStringLiteral("warehouse"), v.t("Inventory", "المخزون"),
        {new DesktopDetailFieldRow(v.t("Current Stock", "المخزون الحالي"), v.t("12 pcs", "12 قطعة"), warn),
         new DesktopDetailFieldRow(v.t("Minimum Stock", "الحد الأدنى"), v.t("15 pcs", "15 قطعة")),
         new DesktopDetailFieldRow(v.t("Status", "الحالة"), StatusTypeLabel::label(StatusType::lowStock), emphasized)});
    c.sections = {new DesktopDetailCardRow({general, inventory}),
                  new DesktopDetailCard(QStringLiteral("notes"), v.t("Notes", "ملاحظات"),
                                        {new AppLabel(v.t("Fragile: keep upright. Reorder from the usual supplier.",
                                                          "قابل للكسر: يُحفظ قائمًا. يُعاد الطلب من المورد المعتاد."))})};
    auto* meta = new AppLabel(v.t("3 Characteristics · 2 Filled · 1 Missing", "3 خصائص · 2 مكتملة · 1 ناقصة"),
                              AppTextStyles::bodySmall());
    c.footerMeta = {meta, new AppLabel(v.t("Updated 2025-03-01", "آخر تحديث 2025-03-01"), AppTextStyles::bodySmall())};
    auto* close = new PrimaryButton(v.t("Close", "إغلاق"), [] {});
    close->setFixedWidth(100);
    c.footerActions = {close};
    return c;
}

TEST_F(KitGallery, DetailDialogAndPanel) {
    forEachVariant([&](const Variant& v) {
        auto* page = new Page;
        page->column()->addWidget(new PageHeader(v.t("Products", "المنتجات"), v.t("124 products", "124 منتجًا")));
        page->column()->addStretch(1);
        auto win = window(page, QSize(1280, 720));
        auto* dialog = new DesktopDetailDialog(sampleDetail(v), QString(), win.get());
        dialog->open();
        TestEnv::waitForAnimations();
        save(composite(win.get(), {dialog}), QStringLiteral("detail_dialog"), v);
        dialog->done(0);
        delete dialog;

        auto* panelPage = new Page;
        auto* split = new QHBoxLayout;
        auto* list = new DecoratedBox([](const DecoratedBox& b) { return AppDecorations::panel(&b); });
        split->addWidget(list, 1);
        split->addWidget(new DesktopDetailPanel(sampleDetail(v), [] {}), 2);
        panelPage->column()->addLayout(split, 1);
        auto panelWindow = window(panelPage, QSize(1280, 720));
        save(composite(panelWindow.get()), QStringLiteral("detail_panel"), v);

        auto* loading = new DesktopDetailDialogLoading(QStringLiteral("Loading product details…"), panelWindow.get());
        loading->open();
        TestEnv::waitForAnimations();
        save(composite(panelWindow.get(), {loading}), QStringLiteral("detail_loading"), v);
        loading->done(0);
        delete loading;
    });
}

TEST_F(KitGallery, ConfirmDialog) {
    forEachVariant([&](const Variant& v) {
        auto* page = new Page;
        page->column()->addWidget(new PageHeader(v.t("Products", "المنتجات")));
        page->column()->addStretch(1);
        auto win = window(page, QSize(1280, 720));
        AppConfirmDialog::Options o;
        o.title = v.t("Delete product", "حذف المنتج");
        o.message = trKey("common.deleteConfirmMessage", {{QStringLiteral("name"), v.t("Desk lamp", "مصباح مكتب")}});
        o.confirmLabel = trKey("common.delete");
        o.icon = QStringLiteral("delete_outline");
        o.iconColor = QColor::fromRgba(0xFFBA1A1A);
        o.iconBackgroundColor = QColor::fromRgba(0xFFFFDAD6);
        auto* dialog = new AppConfirmDialog(o, win.get());
        dialog->open();
        TestEnv::waitForAnimations();
        save(composite(win.get(), {dialog}), QStringLiteral("confirm_dialog"), v);
        dialog->done(0);
        delete dialog;
    });
}

QWidget* signInForm(const Variant& v) {
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setSpacing(16);
    auto* title = new AppLabel(v.t("Welcome back", "مرحبًا بعودتك"), AppTextStyles::headline());
    column->addWidget(title);
    auto* sub = new AppLabel(v.t("Sign in to manage your shop", "سجّل الدخول لإدارة متجرك"), AppTextStyles::bodySmall());
    sub->setColor(&AppThemeColors::onSurfaceVariant);
    column->addWidget(sub);
    CustomTextField::Options email;
    email.hint = QStringLiteral("owner@shop.example");
    email.maxLines = 1;
    email.keyboardType = CustomTextField::KeyboardType::emailAddress;
    column->addWidget(new CustomTextField(v.t("E-mail", "البريد الإلكتروني"), email));
    CustomTextField::Options password;
    password.obscureText = true;
    password.maxLines = 1;
    auto* pw = new CustomTextField(v.t("Password", "كلمة المرور"), password);
    pw->setText(QStringLiteral("secret123"));
    column->addWidget(pw);
    column->addWidget(new PrimaryButton(v.t("Sign in", "تسجيل الدخول"), [] {}));
    return form;
}

TEST_F(KitGallery, AuthLayouts) {
    forEachVariant([&](const Variant& v) {
        for (const auto& [name, size] : {std::pair{QStringLiteral("auth_desktop"), QSize(1280, 720)},
                                         std::pair{QStringLiteral("auth_tablet"), QSize(1000, 700)},
                                         std::pair{QStringLiteral("auth_mobile"), QSize(800, 700)}}) {
            auto* layout = new AuthLayout(signInForm(v));
            auto win = window(layout, size);
            TestEnv::waitForAnimations();
            save(composite(win.get()), name, v);
        }
    });
}

TEST_F(KitGallery, TableSnackBarsAndAnimations) {
    forEachVariant([&](const Variant& v) {
        auto* page = new Page;
        auto makeRow = [&](const QStringList& cells, bool heading) {
            auto* row = new DecoratedBox([heading](const DecoratedBox&) {
                BoxDecoration d;
                d.fill = heading ? AppTheme::colors().tableHeading : AppTheme::colors().surface;
                d.border = AppTheme::colors().divider;
                return d;
            });
            auto* l = new QHBoxLayout(row);
            l->setContentsMargins(16, 10, 16, 10);
            for (const QString& cell : cells) {
                auto* label = new AppLabel(cell, heading ? AppTextStyles::caption() : AppTextStyles::bodySmall(), row);
                l->addWidget(label, 1);
            }
            return row;
        };
        QList<QWidget*> rows;
        for (int i = 1; i <= 4; ++i)
            rows << makeRow(
                {v.t("Desk lamp", "مصباح مكتب") + QStringLiteral(" %1").arg(i), QStringLiteral("SKU-00%1").arg(i),
                 v.t("Lighting", "الإضاءة"), QString::number(3 * i), QString::number(10)},
                false);
        auto* table = new DesktopScrollableTable(
            makeRow({v.t("Product", "المنتج"), QStringLiteral("SKU"), v.t("Category", "الفئة"), v.t("Stock", "المخزون"),
                     v.t("Minimum", "الحد الأدنى")},
                    true),
            rows, 800);
        auto* tableHost = new QWidget;
        auto* hostLayout = new QHBoxLayout(tableHost);
        hostLayout->setContentsMargins(0, 0, 0, 0);
        table->setFixedWidth(600);
        hostLayout->addWidget(table);
        hostLayout->addStretch(1);
        page->section(v.t("SCROLLABLE TABLE (800 wide in 600)", "جدول قابل للتمرير"));
        page->column()->addWidget(tableHost);
        auto* anims = page->section(v.t("ANIMATIONS", "الرسوم المتحركة"));
        auto* notFound = new AppAnimation(AppAnimation::Kind::notFound);
        notFound->setFixedSize(220, 180);
        anims->addWidget(notFound);
        auto* loading = new AppAnimation(AppAnimation::Kind::loading);
        loading->setFixedSize(120, 60);
        anims->addWidget(loading);
        anims->addStretch(1);
        page->column()->addStretch(1);
        auto win = window(page, QSize(1280, 720));
        table->horizontalScrollBar()->setValue(120);
        AppSnackBar::showSuccess(page, v.t("Product saved", "تم حفظ المنتج"), 60000);
        TestEnv::waitForAnimations();
        QImage success = composite(win.get());
        auto win2 = window(new Page, QSize(1280, 200));
        AppSnackBar::showError(win2.get(), v.t("Could not delete: the product has sales", "تعذّر الحذف: للمنتج مبيعات"),
                               60000);
        TestEnv::waitForAnimations();
        QImage error = composite(win2.get());
        QImage out(success.width(), success.height() + error.height(), QImage::Format_ARGB32);
        QPainter painter(&out);
        painter.drawImage(0, 0, success);
        painter.drawImage(0, success.height(), error);
        painter.end();
        save(out, QStringLiteral("table_snackbars_animations"), v);
    });
}

}  // namespace
