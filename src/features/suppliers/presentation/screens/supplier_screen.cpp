#include "features/suppliers/presentation/screens/supplier_screen.h"

#include "core/dialogs/dialog_utils.h"
#include "core/widgets/app_scroll_behavior.h"
#include "core/widgets/decorated_box.h"
#include "features/suppliers/presentation/cubit/suppliers_cubit.h"
#include "features/suppliers/presentation/dialogs/supplier_form_dialog.h"
#include "features/suppliers/presentation/widgets/supplier_detail_content.h"
#include "features/suppliers/presentation/widgets/supplier_page_sections.h"
#include "features/suppliers/presentation/widgets/suppliers_list_section.h"
#include "features/suppliers/presentation/widgets/suppliers_statistics_section.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

SupplierScreen::SupplierScreen(QWidget* parent) : QWidget(parent), cubit_(SuppliersCubit::create()) {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(16, 8, 16, 8);
    root->setSpacing(0);
    body_ = new QHBoxLayout;
    body_->setSpacing(16);
    root->addLayout(body_, 1);

    scroll_ = makeScrollArea(Qt::Vertical, this);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 4, 16);
    column->setSpacing(16);
    header_ = new SupplierPageHeader(cubit_, content);
    column->addWidget(header_);
    statistics_ = new SuppliersStatisticsSection(cubit_, content);
    column->addWidget(statistics_);
    toolbar_ = new SuppliersToolbarSection(cubit_, content);
    column->addWidget(toolbar_);
    list_ = new SuppliersListSection(cubit_, content);
    column->addWidget(list_);
    column->addStretch(1);
    scroll_->setWidget(content);
    makeScrollAreaTransparent(scroll_);
    body_->addWidget(scroll_, 1);

    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { render(); });
    applyLayout(width() >= wideFrom);
    render();
}

SupplierScreen::~SupplierScreen() { cubit_->close(); }

SupplierFormDialog* SupplierScreen::formDialog() const { return form_.data(); }

void SupplierScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyLayout(event->size().width() >= wideFrom);
}

void SupplierScreen::applyLayout(bool wide) {
    statistics_->setVisible(wide);
    if (wide == wide_) return;
    wide_ = wide;
    // a layout switch opens no details dialog for a supplier chosen before it
    const auto& selected = cubit_->state().selectedSupplier;
    dialogId_ = selected ? std::optional<QString>(selected->id) : std::nullopt;
    syncSideCard();
}

void SupplierScreen::render() {
    const SuppliersState& s = cubit_->state();
    if (s.isFormOpen != formOpen_) {
        formOpen_ = s.isFormOpen;
        if (formOpen_) openForm();
    }
    syncSideCard();
    if (!wide_) syncNarrowDialog();
}

void SupplierScreen::syncSideCard() {
    const auto& selected = cubit_->state().selectedSupplier;
    const std::optional<SupplierModel> want = wide_ ? selected : std::nullopt;
    const bool same = want.has_value() == cardShown_.has_value() && (!want || want->sameValues(*cardShown_));
    if (same && (detailCard_ != nullptr) == want.has_value()) return;
    if (detailCard_) {
        detailCard_->hide();
        detailCard_->deleteLater();
        detailCard_ = nullptr;
    }
    cardShown_ = want;
    if (!want) return;
    const SupplierModel supplier = *want;
    detailCard_ = new SupplierDetailCard(
        supplier, [cubit = cubit_, supplier] { cubit->openEditForm(supplier); },
        [cubit = cubit_] { cubit->clearSelection(); }, this);
    detailCard_->setFixedWidth(400);
    body_->addWidget(detailCard_);
}

void SupplierScreen::syncNarrowDialog() {
    const auto& selected = cubit_->state().selectedSupplier;
    if (!selected) {
        dialogId_.reset();
        return;
    }
    if (dialogId_ == selected->id) return;
    dialogId_ = selected->id;
    // a row's edit button selects the supplier it edits: that opens the form alone
    if (formOpen_) return;
    openDetails(selected->id);
}

QCoro::Task<> SupplierScreen::openDetails(QString id) {
    QPointer<SupplierScreen> self(this);
    auto cubit = cubit_;
    const SupplierModel supplier = *cubit->state().selectedSupplier;
    detailsOpen_ = true;
    auto shown = SupplierDetailDialog::show(
        this, [cubit, supplier] { cubit->openEditForm(supplier); }, supplier);
    co_await shown;
    if (!self) co_return;
    detailsOpen_ = false;
    cubit->clearSelection();
    if (dialogId_ == id) dialogId_.reset();
}

QCoro::Task<> SupplierScreen::openForm() {
    QPointer<SupplierScreen> self(this);
    auto cubit = cubit_;
    const SuppliersState& s = cubit->state();
    std::optional<SupplierModel> editing = s.isEditMode ? s.selectedSupplier : std::nullopt;
    auto* dialog = new SupplierFormDialog(cubit, std::move(editing), window());
    form_ = dialog;
    auto done = awaitDialog(dialog);
    co_await done;
    if (!self) co_return;
    cubit->closeForm();
    // narrow: without its details dialog, the selection only marked the edited row
    if (!wide_ && !detailsOpen_) cubit->clearSelection();
}
