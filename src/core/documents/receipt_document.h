#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

#include <optional>
#include <vector>

class QPagedPaintDevice;

// The paper a receipt is printed on: a 58, 80 or 112 mm roll (one column, the page as long
// as the content) or A4 sheets.
enum class ReceiptPaper { roll58, roll80, roll112, a4 };

namespace ReceiptPapers {
// 58, 80 and 112 give the rolls and 210, A4's width, the sheets; anything else the 80 mm
// roll, the settings' default.
ReceiptPaper fromWidthMm(int widthMm);
inline constexpr int kA4WidthMm = 210;
}  // namespace ReceiptPapers

// One printed receipt's content, already chosen by the settings (empty texts are left out).
struct ReceiptData {
    struct Line {
        QString name;
        double quantity = 0;
        double unitPrice = 0;
        double total = 0;
    };
    struct Payment {
        QString label;  // "Cash", "Card"
        double amount = 0;
        std::optional<double> tendered{};  // cash handed over, when recorded
    };

    QString storeName;
    QImage logo;  // null: none
    QString address;
    QString phone;
    QString taxNumber;
    QString header;
    QString invoiceNumber;
    QDateTime time;
    QString cashier;  // empty: not shown
    std::vector<Line> lines;
    double subtotal = 0;
    double discount = 0;
    std::optional<double> taxPercent{};  // none: no tax row
    double taxAmount = 0;
    double total = 0;
    QString paymentMethod;          // the method's label
    std::vector<Payment> payments;  // the parts of a split payment, or cash with what was given
    QString footer;
    bool refunded = false;
    // What was given back of the sale, after its total: the lines' units and amounts and the
    // total refunded (tax included). None: no such section.
    std::vector<Line> refundedLines;
    double refundedTotal = 0;

    // A simplified tax invoice: titled as one, headed by the seller, its totals split into
    // excluding VAT, VAT and including VAT, and its QR code at the end. The amounts are
    // those the code carries.
    struct TaxInvoice {
        QString sellerName;  // the legal name in Arabic
        QString sellerNameEnglish;
        QString sellerAddress;
        QString vatNumber;
        double excludingVat = 0;
        double vat = 0;
        double includingVat = 0;
        QString code;  // the QR code's text; empty: none
    };
    std::optional<TaxInvoice> taxInvoice{};

    // A credit note: titled as one, with the seller and totals of taxInvoice (what was given
    // back), the invoice it corrects and why; invoiceNumber is its own number. No payment.
    struct CreditNote {
        QString originalInvoice;
        QDateTime originalTime;  // invalid: not shown
        QString reason;
    };
    std::optional<CreditNote> creditNote{};

    // A document of labelled lines in place of a sale (a shift's closing report): when not
    // empty, only the logo and these lines are drawn, each as its kind says. invoiceNumber
    // still names the document.
    struct ReportLine {
        enum class Kind { title, text, row, total, rule, stamp };
        Kind kind = Kind::row;
        QString label;
        QString value;
    };
    std::vector<ReportLine> reportLines;
    // The Egyptian e-receipt: its number, its UUID and the QR code of the authority's share
    // link, after the totals. None: no such section.
    struct EReceipt {
        QString number;
        QString uuid;
        QString code;  // the QR code's text
    };
    std::optional<EReceipt> eReceipt{};
};

// Draws receipts with Qt's painter. Text stays text (fonts that cover Latin and Arabic are
// embedded), so a PDF reader extracts it; rightToLeft lays the rows out for Arabic.
namespace ReceiptDocument {

// The page size in millimetres: the roll's width and the content's length, or A4.
QSizeF pageSizeMm(const ReceiptData& receipt, ReceiptPaper paper, bool rightToLeft);
// Draws on a device whose page already has pageSizeMm's size (a roll) or A4; answers the
// page count. Throws std::runtime_error when the device cannot be painted on.
int render(QPagedPaintDevice& device, const ReceiptData& receipt, ReceiptPaper paper, bool rightToLeft);
// The receipt for a thermal printer whose head is widthDots wide (8 dots a millimetre: 384
// on a 58 mm roll, 576 on an 80 mm one), laid out as the roll's PDF with the printable width
// as its page: one bit a dot, 1 for ink (Format_Mono, white and black). Throws
// std::runtime_error for a width under 8 dots.
QImage renderRaster(const ReceiptData& receipt, int widthDots, bool rightToLeft);
// Writes the receipt as a PDF file; answers the page count. Throws std::runtime_error.
int writePdf(const ReceiptData& receipt, ReceiptPaper paper, const QString& path, bool rightToLeft);

}  // namespace ReceiptDocument
