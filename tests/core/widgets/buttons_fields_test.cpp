#include "core/components/status_chip.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/keyboard_shortcut_chip.h"
#include "core/widgets/kit_test_helpers.h"
#include "core/widgets/page_header.h"
#include "core/widgets/progress_spinner.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace KitTest;

TEST(AppButton, LoadingOrMissingActionDisablesTheButton) {
    struct Case {
        bool iconForm;
        bool hasAction;
        bool loading;
        bool enabled;
    };
    const Case cases[] = {{false, true, false, true}, {false, true, true, false}, {false, false, false, false},
                          {true, true, false, true},  {true, true, true, false},  {true, false, false, false}};
    for (const Case& c : cases) {
        int presses = 0;
        PrimaryButton button(QStringLiteral("Save"), c.hasAction ? std::function<void()>([&] { ++presses; }) : nullptr,
                             c.iconForm ? QStringLiteral("save") : QString());
        button.setLoading(c.loading);
        button.show();
        EXPECT_EQ(button.isEnabled(), c.enabled);
        button.click();
        EXPECT_EQ(presses, c.enabled ? 1 : 0);
        EXPECT_EQ(button.spinner() != nullptr && button.spinner()->isVisible(), c.loading);
    }
}

TEST(AppButton, TheTwoFormsHaveTheirSizes) {
    SecondaryButton plain(QStringLiteral("Cancel"), [] {});
    EXPECT_EQ(plain.sizeHint().height(), 44);
    SecondaryButton withIcon(
        QStringLiteral("Retry"), [] {}, QStringLiteral("refresh"));
    withIcon.resize(withIcon.sizeHint());
    withIcon.setLoading(true);
    withIcon.show();
    // natural height: 10 + the label's line + 10
    EXPECT_EQ(withIcon.sizeHint().height(), 38);
    // the icon's place takes the 16 px spinner; the label stays
    EXPECT_EQ(withIcon.spinner()->size(), QSize(16, 16));
    EXPECT_EQ(withIcon.spinner()->geometry().left(), 12);
    plain.setLoading(true);
    plain.resize(120, 44);
    plain.show();
    EXPECT_EQ(plain.spinner()->size(), QSize(24, 24));
    EXPECT_EQ(plain.spinner()->geometry().center(), plain.rect().center());
}

TEST(CustomTextField, LabelFieldAndValidation) {
    CustomTextField::Options options;
    options.hint = QStringLiteral("e.g. Desk lamp");
    options.maxLines = 1;
    options.validator = [](const QString& value) -> std::optional<QString> {
        if (value.trimmed().isEmpty()) return QStringLiteral("Required");
        return std::nullopt;
    };
    CustomTextField field(QStringLiteral("Name"), options);
    field.resize(300, 120);
    field.show();
    EXPECT_EQ(field.labelView()->text(), QStringLiteral("Name"));
    EXPECT_EQ(field.labelView()->toolTip(), QStringLiteral("Name"));
    ASSERT_NE(field.field()->lineEdit(), nullptr);
    EXPECT_FALSE(field.validate());
    EXPECT_EQ(field.errorText(), QStringLiteral("Required"));
    // the error stays until the next validation
    field.setText(QStringLiteral("Lamp"));
    EXPECT_EQ(field.errorText(), QStringLiteral("Required"));
    EXPECT_TRUE(field.validate());
    EXPECT_TRUE(field.errorText().isEmpty());
}

TEST(CustomTextField, WithoutALineLimitTheFieldGrowsWithItsText) {
    CustomTextField notes(QStringLiteral("Notes"));
    notes.resize(300, 200);
    notes.show();
    ASSERT_NE(notes.field()->textEdit(), nullptr);
    TestEnv::flushEvents();
    const int oneLine = notes.field()->textEdit()->height();
    notes.setText(QStringLiteral("one\ntwo\nthree\nfour"));
    TestEnv::flushEvents();
    EXPECT_GT(notes.field()->textEdit()->height(), 3 * oneLine);

    CustomTextField::Options capped;
    capped.maxLines = 2;
    CustomTextField limited(QStringLiteral("Notes"), capped);
    limited.resize(300, 200);
    limited.show();
    limited.setText(QStringLiteral("one\ntwo\nthree\nfour"));
    TestEnv::flushEvents();
    EXPECT_LE(limited.field()->textEdit()->height(), 2 * oneLine + 2);

    CustomTextField::Options password;
    password.obscureText = true;
    CustomTextField secret(QStringLiteral("Password"), password);
    ASSERT_NE(secret.field()->lineEdit(), nullptr);
    EXPECT_EQ(secret.field()->lineEdit()->echoMode(), QLineEdit::Password);
}

TEST(PageHeader, ActionsMoveBelowTheTitleInACompactWindow) {
    Window window(QSize(1400, 400));
    auto* layout = new QVBoxLayout(window.get());
    auto* action = new PrimaryButton(QStringLiteral("New"), [] {});
    auto* header = new PageHeader(QStringLiteral("Products"), QStringLiteral("All of them"), {action});
    layout->addWidget(header);
    layout->addStretch(1);
    TestEnv::flushEvents();
    EXPECT_FALSE(header->isCompactLayout());
    // at the end of the title's row
    const QPoint wide = action->mapTo(header, QPoint(0, 0));
    EXPECT_EQ(wide.x() + action->width(), header->width());
    EXPECT_LT(wide.y(), header->subtitleLabel()->mapTo(header, QPoint(0, 0)).y() + header->subtitleLabel()->height());
    window.resize(QSize(1279, 400));
    EXPECT_TRUE(TestEnv::waitFor([&] { return header->isCompactLayout(); }));
    const QPoint compact = action->mapTo(header, QPoint(0, 0));
    EXPECT_GT(compact.y(), header->subtitleLabel()->mapTo(header, QPoint(0, 0)).y());
    EXPECT_EQ(compact.x(), 0);
}

TEST(PageHeader, EmptyActionsLeaveNoActionsArea) {
    Window window(QSize(1400, 400));
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new PageHeader(QStringLiteral("Products"), QString(), {});
    layout->addWidget(header);
    layout->addStretch(1);
    window.resize(QSize(1000, 400));
    EXPECT_TRUE(TestEnv::waitFor([&] { return header->actionsArea()->isHidden(); }));
    EXPECT_TRUE(header->subtitleLabel()->isHidden());
    // the title and the 16 below the header, nothing else
    EXPECT_EQ(header->height(), header->titleLabel()->height() + 16);
}

TEST(StatusChip, DotsAndColoursByKind) {
    struct Case {
        StatusType type;
        bool dot;
        AppThemeColors::Role background;
        AppThemeColors::Role text;
    };
    using C = AppThemeColors;
    const Case cases[] = {{StatusType::inStock, true, &C::successContainer, &C::success},
                          {StatusType::lowStock, true, &C::warningContainer, &C::warningText},
                          {StatusType::outOfStock, true, &C::errorContainer, &C::error},
                          {StatusType::active, true, &C::successContainer, &C::success},
                          {StatusType::inactive, false, &C::surfaceContainerLow, &C::secondary},
                          {StatusType::pending, false, &C::infoContainer, &C::info},
                          {StatusType::completed, false, &C::successContainer, &C::success},
                          {StatusType::cancelled, false, &C::errorContainer, &C::error}};
    const AppThemeColors& colors = AppTheme::colors();
    for (const Case& c : cases) {
        StatusChip chip(StatusTypeLabel::label(c.type), c.type);
        EXPECT_EQ(chip.hasDot(), c.dot) << statusTypeName(c.type).toStdString();
        EXPECT_EQ(StatusChip::colorsFor(c.type).background.resolve(), colors.*c.background);
        EXPECT_EQ(StatusChip::colorsFor(c.type).foreground.resolve(), colors.*c.text);
    }
    // 8 sp within 5..12
    ScreenScale::instance().setWindowSize(QSize(1280, 720));
    EXPECT_EQ(StatusChip(QStringLiteral("x"), StatusType::inStock).fontPixelSize(), 12);
    ScreenScale::instance().setWindowSize(QSize(300, 720));
    EXPECT_DOUBLE_EQ(StatusChip(QStringLiteral("x"), StatusType::inStock).fontPixelSize(), 8 * 300 / 390.0);
    ScreenScale::instance().setWindowSize(QSize(200, 720));
    EXPECT_EQ(StatusChip(QStringLiteral("x"), StatusType::inStock).fontPixelSize(), 5);
    ScreenScale::instance().setWindowSize(QSize(1280, 720));
}

TEST(StatusType, EveryKindAnswersItsOwnKey) {
    EXPECT_EQ(StatusTypeLabel::key(StatusType::inactive), QStringLiteral("products.statusInactive"));
    EXPECT_EQ(StatusTypeLabel::label(StatusType::inactive), QStringLiteral("Inactive"));
    EXPECT_EQ(StatusTypeLabel::label(StatusType::outOfStock), QStringLiteral("Out of stock"));
    EXPECT_EQ(statusTypeName(StatusType::lowStock), QStringLiteral("StatusType.lowStock"));
    LocaleScope arabic(QStringLiteral("ar"));
    EXPECT_EQ(StatusTypeLabel::label(StatusType::completed), QString::fromUtf8("مكتمل"));
}

TEST(StatusPill, ShowsItsLabelInCapitals) {
    StatusPill pill(&AppThemeColors::successSoftBackground, &AppThemeColors::successSoftForeground,
                    &AppThemeColors::successSoftAccent, QStringLiteral("Completed"));
    EXPECT_EQ(pill.shownText(), QStringLiteral("COMPLETED"));
    KeyboardShortcutChip chip(QStringLiteral("Del"));
    EXPECT_FALSE(chip.isHighlighted());
}

namespace {

QImage labelPainted(AppLabel& label) {
    QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    label.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// The label's one line as QPainter::drawText draws it, elided as the label elides it.
QImage drawTextPainted(const AppLabel& label, Qt::Alignment alignment) {
    QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(label.textStyle().font);
    painter.setPen(label.effectiveColor());
    painter.setLayoutDirection(label.layoutDirection());
    const QRect area = label.contentsRect();
    const QString line = QFontMetricsF(label.textStyle().font).elidedText(label.text(), Qt::ElideRight, area.width());
    painter.drawText(
        QRectF(area.left(), area.top(), area.width(), label.lineBoxHeight()),
        QStyle::visualAlignment(label.layoutDirection(), alignment) | Qt::AlignVCenter | Qt::TextSingleLine, line);
    return image;
}

}  // namespace

TEST(AppLabel, PaintsItsLineAsQPainterDrawsTextAfterEveryChange) {
    struct Case {
        QString text;
        QString next;
        Qt::Alignment alignment;
        Qt::LayoutDirection direction;
        int width;  // 0: its natural width
    };
    const QString arabic = QStringLiteral("قميص قطني أزرق ١٢");
    const Case cases[] = {
        {QStringLiteral("Cotton shirt"), QStringLiteral("Wool scarf, grey"), Qt::AlignLeading, Qt::LeftToRight, 0},
        {QStringLiteral("A rather long product name that will not fit"), QStringLiteral("Another long name here"),
         Qt::AlignLeading, Qt::LeftToRight, 90},
        {arabic, QStringLiteral("حذاء رياضي"), Qt::AlignLeading, Qt::RightToLeft, 0},
        {arabic + QStringLiteral(" XL-42"), QStringLiteral("SKU-٣٤ بني"), Qt::AlignLeading, Qt::LeftToRight, 0},
        {QStringLiteral("12.50 $"), QStringLiteral("1,250.00 $"), Qt::AlignTrailing, Qt::LeftToRight, 120},
        {QStringLiteral("12.50 $"), QStringLiteral("7 pcs"), Qt::AlignTrailing, Qt::RightToLeft, 120},
        {QStringLiteral("Centred"), QStringLiteral("Centred again"), Qt::AlignHCenter, Qt::LeftToRight, 140},
        {QStringLiteral("Far too wide"), QStringLiteral("Wider still, much wider"), Qt::AlignLeading, Qt::LeftToRight,
         8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        AppLabel label(c.text, AppTextStyles::body().withWeight(700));
        label.setLayoutDirection(c.direction);
        label.setAlignment(c.alignment);
        label.resize(c.width > 0 ? c.width : label.sizeHint().width(), label.sizeHint().height());
        EXPECT_EQ(labelPainted(label), drawTextPainted(label, c.alignment));
        // painted again as it is, with a new text, at a new width, in the other direction
        EXPECT_EQ(labelPainted(label), drawTextPainted(label, c.alignment));
        label.setText(c.next);
        EXPECT_EQ(labelPainted(label), drawTextPainted(label, c.alignment));
        label.resize(label.width() + 37, label.height());
        EXPECT_EQ(labelPainted(label), drawTextPainted(label, c.alignment));
        label.setLayoutDirection(c.direction == Qt::LeftToRight ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_EQ(labelPainted(label), drawTextPainted(label, c.alignment));
    }
}

TEST(AppLabel, ElidesToItsLineLimitAndOffersTheFullText) {
    AppLabel label(QStringLiteral("A rather long product name that will not fit"), AppTextStyles::body());
    label.show();
    label.resize(80, label.sizeHint().height());
    EXPECT_TRUE(label.isElided());
    EXPECT_EQ(label.toolTip(), label.text());
    label.resize(label.sizeHint());
    EXPECT_FALSE(label.isElided());
    EXPECT_TRUE(label.toolTip().isEmpty());
    // body: 14 px at 1.43 gives 20 px lines
    EXPECT_EQ(label.sizeHint().height(), 20);
    label.setMaxLines(2);
    EXPECT_EQ(label.heightForWidth(80), 40);
}
