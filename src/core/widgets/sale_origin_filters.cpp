#include "core/widgets/sale_origin_filters.h"

#include "core/format/date_time_format.h"
#include "core/localization/localization.h"
#include "core/widgets/filter_dropdown.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QWidget>

namespace {

// The "every" entries' ids: an empty text. The current shift's: a flag.
const QVariant kEvery = QVariant(QString());
const QVariant kCurrent = QVariant(true);

QString tillText(const SaleOrigins::Till& till) {
    return till.thisTill ? trKey("saleOrigin.thisTill", {{QStringLiteral("code"), till.code}}) : till.code;
}

QString shiftText(const SaleOrigins::ShiftEntry& shift) {
    return trKey(shift.open ? "saleOrigin.shiftEntryOpen" : "saleOrigin.shiftEntry",
                 {{QStringLiteral("number"), QString::number(shift.number)},
                  {QStringLiteral("time"), DateTimeFormat::dateTime(shift.openedAt)}});
}

}  // namespace

SaleOriginFilters::SaleOriginFilters(Options options, QWidget* parent) : QObject(parent), options_(std::move(options)) {
    FilterDropdown::Options till;
    till.icon = QStringLiteral("point_of_sale");
    till.label = trKey("saleOrigin.tillLabel");
    till.items = {{kEvery, trKey("saleOrigin.allTills")}};
    // Its own "All tills" entry stands for every till: "All Till" would repeat it.
    till.allEntry = false;
    till.maxWidth = 240;
    till.onChanged = [this](const std::optional<DropdownItem>& item) {
        SaleOrigin next;
        const QString id = item ? item->id.toString() : QString();
        if (!id.isEmpty()) next.tillId = id;
        choose(next);
    };
    till_ = new FilterDropdown(till, parent);

    FilterDropdown::Options shift;
    shift.icon = QStringLiteral("schedule");
    shift.label = trKey("saleOrigin.shiftLabel");
    shift.items = {{kEvery, trKey("saleOrigin.allShifts")}, {kCurrent, trKey("saleOrigin.currentShift")}};
    shift.allEntry = false;
    shift.maxWidth = 300;
    shift.onChanged = [this](const std::optional<DropdownItem>& item) {
        SaleOrigin next;
        next.tillId = options_.origin.tillId;
        if (item && *item == DropdownItem{kCurrent, {}})
            next.currentShift = true;
        else if (item && !item->id.toString().isEmpty())
            next.shiftId = item->id.toString();
        choose(next);
    };
    shift_ = new FilterDropdown(shift, parent);
    // Goes with its dropdowns wherever the caller's layout puts them.
    setParent(till_);
    showSelection();
    readTills();
}

void SaleOriginFilters::choose(const SaleOrigin& origin) {
    if (options_.onChanged) options_.onChanged(origin);
}

QString SaleOriginFilters::shiftsTill() const {
    if (options_.origin.tillId) return *options_.origin.tillId;
    for (const SaleOrigins::Till& till : tills_)
        if (till.thisTill) return till.id;
    return {};
}

void SaleOriginFilters::setOrigin(const SaleOrigin& origin) {
    options_.origin = origin;
    showSelection();
    if (shiftsTill() != shiftsOf_) readShifts();
}

void SaleOriginFilters::showSelection() {
    const SaleOrigin& origin = options_.origin;
    // The listed entry of that id; until the lists are read, one named by the filter.
    const auto show = [](FilterDropdown* dropdown, const QVariant& id, const QString& unlisted) {
        const DropdownItem wanted{id, unlisted};
        for (const DropdownItem& item : dropdown->items())
            if (item == wanted) return dropdown->setSelected(item);
        dropdown->setSelected(wanted);
    };
    show(till_, origin.tillId ? QVariant(*origin.tillId) : kEvery, trKey("saleOrigin.tillLabel"));
    show(shift_, origin.currentShift ? kCurrent : (origin.shiftId ? QVariant(*origin.shiftId) : kEvery),
         trKey("saleOrigin.shiftLabel"));
}

QCoro::Task<> SaleOriginFilters::readTills() {
    if (!options_.loadTills) co_return;
    QPointer<SaleOriginFilters> self(this);
    ++reading_;
    auto future = options_.loadTills();
    const auto result = co_await future;
    if (!self) co_return;
    --reading_;
    // Unreadable, the filter offers every till only.
    if (result.isSuccess()) tills_ = result.data();
    QList<DropdownItem> items{{kEvery, trKey("saleOrigin.allTills")}};
    for (const SaleOrigins::Till& till : tills_) items.append({QVariant(till.id), tillText(till)});
    till_->setItems(items);
    showSelection();
    auto shifts = readShifts();
    co_await shifts;
}

QCoro::Task<> SaleOriginFilters::readShifts() {
    if (!options_.loadShifts) co_return;
    QPointer<SaleOriginFilters> self(this);
    const QString tillId = shiftsTill();
    shiftsOf_ = tillId;
    const unsigned serial = ++serial_;
    ++reading_;
    auto future = options_.loadShifts(tillId, kShiftsListed);
    const auto result = co_await future;
    if (!self) co_return;
    --reading_;
    if (serial != serial_) co_return;  // another till's shifts were asked for since
    shifts_ = result.isSuccess() ? result.data() : std::vector<SaleOrigins::ShiftEntry>{};
    QList<DropdownItem> items{{kEvery, trKey("saleOrigin.allShifts")}, {kCurrent, trKey("saleOrigin.currentShift")}};
    for (const SaleOrigins::ShiftEntry& shift : shifts_) items.append({QVariant(shift.id), shiftText(shift)});
    shift_->setItems(items);
    showSelection();
}

QString SaleOriginFilters::describe() const {
    QStringList parts;
    if (options_.origin.tillId) {
        QString code = *options_.origin.tillId;
        for (const SaleOrigins::Till& till : tills_)
            if (till.id == code) code = till.code;
        parts << trKey("saleOrigin.tillHeading", {{QStringLiteral("code"), code}});
    }
    if (options_.origin.currentShift) {
        parts << trKey("saleOrigin.currentShift");
    } else if (options_.origin.shiftId) {
        QString text = *options_.origin.shiftId;
        for (const SaleOrigins::ShiftEntry& shift : shifts_)
            if (shift.id == text) text = shiftText(shift);
        parts << text;
    }
    return parts.join(QStringLiteral(" · "));
}
