#include "features/sale_history/presentation/widgets/sales_export.h"

#include "core/documents/document_files.h"
#include "core/documents/report_export_service.h"
#include "core/documents/report_print_service.h"
#include "core/localization/localization.h"
#include "core/localization/user_names.h"
#include "core/state/effective_settings.h"
#include "core/utils/number_text.h"
#include "core/widgets/app_snack_bar.h"
#include "features/pos/data/models/sale_number.h"
#include "features/sale_history/data/datasources/sale_history_datasource.h"
#include "features/sale_history/presentation/widgets/sales_summary_section.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QProgressDialog>
#include <QtConcurrent/QtConcurrentRun>

namespace sale_history {

namespace {

// As the history tells them apart: a sale with part of it given back is not simply completed.
QString statusName(const SaleModel& sale) {
    switch (sale.status) {
    case SaleStatus::refunded: return QStringLiteral("refunded");
    case SaleStatus::cancelled: return QStringLiteral("cancelled");
    case SaleStatus::completed: break;
    }
    return sale.isPartRefunded() ? QStringLiteral("partially_refunded") : QStringLiteral("completed");
}

// The open file of a running export; used by one worker call at a time. A PDF is laid out
// once every sale is in: its page count is printed on each page.
class Sink {
public:
    Sink(SalesExportFormat format, const QString& path, PrintableReport paper, bool rightToLeft, QString currency)
        : path_(path), rightToLeft_(rightToLeft), currency_(std::move(currency)) {
        if (format == SalesExportFormat::pdf) {
            paper_ = std::move(paper);
            table_ = std::make_shared<PrintableTable>();
            table_->headers = SalesExport::printHeaders();
            table_->kinds = SalesExport::printKinds();
            return;
        }
        if (format == SalesExportFormat::csv) {
            csv_ = std::make_unique<CsvStreamWriter>(path);
            csv_->appendRow(SalesExport::saleHeaders());
            return;
        }
        xlsx_ = std::make_unique<XlsxStreamWriter>(path);
        sales_ = xlsx_->addSheet(trKey("documents.salesSheet"), SalesExport::saleHeaders(), SalesExport::saleKinds());
        lines_ = xlsx_->addSheet(trKey("documents.linesSheet"), SalesExport::lineHeaders(), SalesExport::lineKinds());
    }

    void write(const QList<SaleModel>& sales) {
        for (const SaleModel& sale : sales) {
            if (table_) {
                table_->rows.push_back(SalesExport::printRow(sale));
                continue;
            }
            if (csv_) {
                csv_->appendRow(SalesExport::saleRow(sale, currency_));
                continue;
            }
            xlsx_->appendRow(sales_, SalesExport::saleRow(sale, currency_));
            for (const SaleItemModel& line : sale.items) xlsx_->appendRow(lines_, SalesExport::lineRow(sale, line));
        }
    }

    void close() {
        if (csv_) csv_->close();
        if (xlsx_) xlsx_->close();
        if (table_) {
            paper_.sections.push_back(table_);
            try {
                ReportPrintService::writePdf(paper_, path_, QDateTime::currentDateTime(), rightToLeft_);
            } catch (const PrintingNotAvailableException& e) {
                throw ReportExportError(e.message().toStdString());
            }
        }
    }

private:
    QString path_;
    bool rightToLeft_ = false;
    QString currency_;
    PrintableReport paper_;
    std::shared_ptr<PrintableTable> table_;
    std::unique_ptr<CsvStreamWriter> csv_;
    std::unique_ptr<XlsxStreamWriter> xlsx_;
    int sales_ = 0;
    int lines_ = 0;
};

// Runs fn off the user-interface thread; answers the failure's text, empty on success.
template <typename Fn>
QFuture<QString> offThread(Fn fn) {
    return QtConcurrent::run([fn = std::move(fn)]() mutable -> QString {
        try {
            fn();
            return {};
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    });
}

}  // namespace

QString SalesExport::fileName(const std::optional<std::pair<QDate, QDate>>& days) {
    if (!days) return QStringLiteral("sales_all");
    return ReportExportService::rangeName(QStringLiteral("sales"), days->first, days->second);
}

QStringList SalesExport::saleHeaders() {
    return {trKey("documents.sales.invoice"),  trKey("documents.sales.dateTime"), trKey("documents.sales.cashier"),
            trKey("documents.sales.payment"),  trKey("documents.sales.status"),   trKey("documents.sales.lines"),
            trKey("documents.sales.quantity"), trKey("documents.sales.subtotal"), trKey("documents.sales.discount"),
            trKey("documents.sales.tax"),      trKey("documents.sales.total"),    trKey("documents.sales.currency")};
}

std::vector<ColumnKind> SalesExport::saleKinds() {
    return {ColumnKind::id,     ColumnKind::date,   ColumnKind::text,   ColumnKind::value,
            ColumnKind::value,  ColumnKind::number, ColumnKind::number, ColumnKind::number,
            ColumnKind::number, ColumnKind::number, ColumnKind::number, ColumnKind::value};
}

QStringList SalesExport::saleRow(const SaleModel& sale, const QString& currency) {
    return {pos::saleNumber(sale.saleId, sale.number),
            ReportPrintService::formatDateTime(sale.createdAt),
            UserNames::shown(sale.cashierName),
            PaymentMethods::name(sale.paymentMethod),
            statusName(sale),
            QString::number(sale.items.size()),
            ::quantityText(sale.totalQuantity()),
            ReportExportService::money(sale.subtotal),
            ReportExportService::money(sale.discountAmount),
            ReportExportService::money(sale.taxAmount),
            ReportExportService::money(sale.totalAmount),
            currency};
}

QStringList SalesExport::lineHeaders() {
    return {trKey("documents.sales.invoice"),   trKey("documents.sales.product"),   trKey("documents.sales.sku"),
            trKey("documents.sales.quantity"),  trKey("documents.sales.unitPrice"), trKey("documents.sales.lineTotal"),
            trKey("documents.sales.costAtSale")};
}

std::vector<ColumnKind> SalesExport::lineKinds() {
    return {ColumnKind::id,     ColumnKind::text,   ColumnKind::id,    ColumnKind::number,
            ColumnKind::number, ColumnKind::number, ColumnKind::number};
}

QStringList SalesExport::lineRow(const SaleModel& sale, const SaleItemModel& line) {
    return {pos::saleNumber(sale.saleId, sale.number),
            line.product.name,
            line.product.sku.value_or(QString()),
            ::quantityText(line.quantity),
            ReportExportService::money(line.sellingPrice),
            ReportExportService::money(line.sellingPrice * line.quantity),
            ReportExportService::money(line.product.costPrice)};
}

QStringList SalesExport::printHeaders() {
    return {trKey("documents.sales.invoice"), trKey("documents.sales.dateTime"), trKey("documents.sales.cashier"),
            trKey("documents.sales.payment"), trKey("documents.sales.subtotal"), trKey("documents.sales.discount"),
            trKey("documents.sales.tax"),     trKey("documents.sales.total"),    trKey("documents.sales.status")};
}

std::vector<ColumnKind> SalesExport::printKinds() {
    return {ColumnKind::id,     ColumnKind::date,   ColumnKind::text,   ColumnKind::value, ColumnKind::number,
            ColumnKind::number, ColumnKind::number, ColumnKind::number, ColumnKind::value};
}

QStringList SalesExport::printRow(const SaleModel& sale) {
    return {pos::saleNumber(sale.saleId, sale.number),
            ReportPrintService::formatDateTime(sale.createdAt),
            UserNames::shown(sale.cashierName),
            PaymentMethods::name(sale.paymentMethod),
            ReportExportService::money(sale.subtotal),
            ReportExportService::money(sale.discountAmount),
            ReportExportService::money(sale.taxAmount),
            ReportExportService::money(sale.totalAmount),
            statusName(sale)};
}

QCoro::Task<bool> SalesExport::run(QWidget* parent, std::shared_ptr<SaleHistoryDatasource> datasource,
                                   SalesPageQuery query, int expectedSales, SalesExportFormat format,
                                   std::optional<std::pair<QDate, QDate>> days, int batchSize,
                                   SalesSummaryModel summary) {
    QPointer<QWidget> context(parent);
    // Whether the page that asked is still there (an export without one runs to its end).
    const auto present = [context, headless = parent == nullptr] { return headless || !context.isNull(); };
    const QString extension = format == SalesExportFormat::csv   ? QStringLiteral("csv")
                              : format == SalesExportFormat::pdf ? QStringLiteral("pdf")
                                                                 : QStringLiteral("xlsx");
    auto asking = ReportExportService::chooseLocation(parent, fileName(days), extension);
    const std::optional<QString> path = co_await std::move(asking);
    if (!path || !present()) co_return false;

    // Paper carries the store's header, the period and the figures above the sales.
    PrintableReport paper;
    const bool rightToLeft = parent ? parent->layoutDirection() == Qt::RightToLeft : false;
    if (format == SalesExportFormat::pdf) {
        paper.title = trKey("sales.pageTitle");
        if (days) paper.period = ReportPrintService::formatPeriod(days->first, days->second);
        auto cards = std::make_shared<PrintableSummaryCards>();
        for (const SummaryCardData& card : SalesSummarySection::cards(summary))
            cards->cards.emplace_back(card.label, card.value);
        paper.sections.push_back(cards);
        auto naming = ReportPrintService::withStoreDetails(std::move(paper));
        paper = co_await std::move(naming);
        if (!present()) co_return false;
    }

    auto file = std::make_shared<AtomicDocumentFile>(*path);
    std::shared_ptr<Sink> sink;
    {
        // A sale keeps no currency of its own: its amounts are in the shop's.
        auto opening = offThread([&sink, format, part = file->partPath(), &paper, rightToLeft,
                                  currency = EffectiveSettings::current().currencyCode] {
            sink = std::make_shared<Sink>(format, part, std::move(paper), rightToLeft, currency);
        });
        const QString error = co_await opening;
        if (!error.isEmpty()) throw ReportExportError(error.toStdString());
    }

    // Deleted after the loop, never while an await may still touch it.
    QPointer<QProgressDialog> progress = new QProgressDialog(context);
    progress->setObjectName(QStringLiteral("SalesExportProgress"));
    progress->setWindowTitle(trKey("documents.exporting"));
    progress->setLabelText(trKey("documents.exportProgress", {{QStringLiteral("count"), expectedSales}}));
    progress->setCancelButtonText(trKey("common.cancel"));
    progress->setRange(0, std::max(1, expectedSales));
    progress->setMinimumDuration(0);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setWindowModality(Qt::WindowModal);
    progress->show();
    // A closed dialog or page counts as a cancel.
    const auto cancelled = [&progress] { return !progress || progress->wasCanceled(); };

    QString failure;
    std::optional<SaleHistoryDatasource::ExportPosition> after;
    int written = 0;
    while (!cancelled() && present()) {
        auto reading = datasource->getExportBatch(query, after, batchSize);
        ApiResult<SaleHistoryDatasource::ExportBatch> batch = co_await reading;
        if (!batch.isSuccess()) {
            failure = batch.error().message;
            break;
        }
        const QList<SaleModel> sales = batch.data().sales;
        if (sales.isEmpty()) break;
        after = batch.data().last;
        auto writing = offThread([sink, sales] { sink->write(sales); });
        failure = co_await writing;
        if (!failure.isEmpty()) break;
        written += static_cast<int>(sales.size());
        if (progress) progress->setValue(std::min(written, progress->maximum()));
        if (sales.size() < batchSize) break;
    }
    const bool stopped = cancelled() || !present();
    if (failure.isEmpty() && !stopped) {
        auto closing = offThread([sink, file] {
            sink->close();
            file->commit();
        });
        failure = co_await closing;
    }
    // A cancelled or failed export drops its writer and part file off this thread.
    auto dropping = QtConcurrent::run([sink = std::move(sink), file = std::move(file)]() mutable {
        sink.reset();
        file.reset();
    });
    co_await dropping;
    if (progress) progress->deleteLater();
    if (!failure.isEmpty()) throw ReportExportError(failure.toStdString());
    if (stopped) {
        if (context) AppSnackBar::showSuccess(context, trKey("documents.cancelled"), 3000);
        co_return false;
    }
    if (context) Documents::showSaved(context, *path);
    co_return true;
}

}  // namespace sale_history
