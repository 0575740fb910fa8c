#include "features/shifts/presentation/dialogs/shift_dialogs.h"

#include "core/dialogs/dialog_utils.h"
#include "core/documents/escpos_printer.h"
#include "core/documents/receipt_printer.h"
#include "core/localization/localization.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/form_dialog_header.h"
#include "core/widgets/screen_scale.h"
#include "core/widgets/themed_divider.h"
#include "features/shifts/presentation/widgets/z_report_document.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace shifts {

namespace {

// A scroll area as high as its content asks, so the dialog's card grows with the content up
// to the window's height and only what does not fit scrolls; its background is the card's.
class ContentScroll : public QScrollArea {
public:
    ContentScroll(QWidget* content, int minimumHeight) {
        setWidget(content);
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setMinimumHeight(minimumHeight);
        viewport()->setAutoFillBackground(false);
        content->setAutoFillBackground(false);
        content->installEventFilter(this);
    }
    QSize sizeHint() const override {
        const QSize content = widget() ? widget()->sizeHint() : QSize();
        return {content.width() + verticalScrollBar()->sizeHint().width(), content.height()};
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Shown or hidden parts change the content's height: the card follows.
        if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

}  // namespace

ZReportDialog::ZReportDialog(ZReport report, QWidget* parent) : AppDialog(parent), report_(std::move(report)) {
    const int width = std::clamp(int(ScreenScale::instance().w(460)), 300, 520);
    setMaxCardWidth(width);
    setMinCardWidth(width);
    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(12);
    column->addWidget(new FormDialogHeader(QStringLiteral("receipt_long"), trKey("shifts.z.dialogTitle"),
                                           report_.numberText, [this] { reject(); }));
    column->addWidget(themedDivider(card()));

    // The lines as they print.
    auto* sheet = new QWidget;
    auto* lines = new QGridLayout(sheet);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setVerticalSpacing(4);
    lines->setColumnStretch(0, 1);
    int row = 0;
    for (const ReceiptData::ReportLine& line : zReportDocument(report_).reportLines) {
        using Kind = ReceiptData::ReportLine::Kind;
        if (line.kind == Kind::rule) {
            lines->addWidget(themedDivider(sheet), row++, 0, 1, 2);
            continue;
        }
        const bool strong = line.kind == Kind::title || line.kind == Kind::total || line.kind == Kind::stamp;
        auto* label = new AppLabel(line.label, strong ? AppTextStyles::body().withWeight(700) : AppTextStyles::body());
        label->setMaxLines(0);
        if (line.kind == Kind::title || line.kind == Kind::text || line.kind == Kind::stamp) {
            label->setAlignment(Qt::AlignHCenter);
            lines->addWidget(label, row++, 0, 1, 2);
            continue;
        }
        auto* value = new AppLabel(line.value, label->textStyle());
        value->setAlignment(Qt::AlignTrailing);
        lines->addWidget(label, row, 0);
        lines->addWidget(value, row++, 1);
    }
    column->addWidget(
        new ContentScroll(sheet, std::min(sheet->sizeHint().height() + 4, int(ScreenScale::instance().h(240)))), 1);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    actions->addWidget(new AppLabel(trKey("shifts.z.paper"), AppTextStyles::body()));
    paper_ = new QComboBox(card());
    paper_->addItem(trKey("shifts.z.paper58"), 58);
    paper_->addItem(trKey("shifts.z.paper80"), 80);
    paper_->addItem(trKey("shifts.z.paperA4"), ReceiptPapers::kA4WidthMm);
    paper_->setCurrentIndex(1);
    actions->addWidget(paper_);
    actions->addStretch(1);
    print_ = new PrimaryButton(
        trKey("shifts.z.print"), [this] { print(); }, QStringLiteral("print"), card());
    actions->addWidget(print_);
    column->addLayout(actions);
}

ReceiptPaper ZReportDialog::paper() const { return ReceiptPapers::fromWidthMm(paper_->currentData().toInt()); }

QCoro::Task<> ZReportDialog::print() {
    QPointer<ZReportDialog> self(this);
    auto printing = EscPosPrinter::printWhereSet(this, zReportDocument(report_), paper());
    const ReceiptPrinter::Result result = co_await printing;
    if (!self) co_return;
    ReceiptPrinter::announce(this, result);
}

ShiftPanelDialog::ShiftPanelDialog(std::shared_ptr<ShiftDatasource> datasource, ShiftPanel::Verification verify,
                                   QWidget* parent)
    : AppDialog(parent), cubit_(std::make_shared<ShiftCubit>(std::move(datasource))) {
    const int width = std::clamp(int(ScreenScale::instance().w(640)), 320, 720);
    setMaxCardWidth(width);
    setMinCardWidth(width);
    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(12);
    column->addWidget(new FormDialogHeader(QStringLiteral("point_of_sale"), trKey("shifts.panel.title"),
                                           trKey("shifts.panel.subtitle"), [this] { reject(); }));
    column->addWidget(themedDivider(card()));
    panel_ = new ShiftPanel(cubit_, std::move(verify));
    column->addWidget(new ContentScroll(panel_, int(ScreenScale::instance().h(240))), 1);
    connect(panel_, &ShiftPanel::reportIssued, this, [this](const ZReport& report) { showReport(report); });
    connect(panel_, &ShiftPanel::reportChosen, this, [this](const ZReport& report) { showReport(report); });
    cubit_->load();
}

ShiftPanelDialog::~ShiftPanelDialog() { cubit_->close(); }

QCoro::Task<> ShiftPanelDialog::showReport(ZReport report) {
    auto* dialog = new ZReportDialog(std::move(report), this);
    report_ = dialog;
    auto shown = awaitDialog(dialog);
    co_await shown;
}

QCoro::Task<> showShiftPanel(QWidget* parent, std::shared_ptr<ShiftDatasource> datasource) {
    auto* dialog = new ShiftPanelDialog(std::move(datasource), {}, parent);
    auto shown = awaitDialog(dialog);
    co_await shown;
}

}  // namespace shifts
