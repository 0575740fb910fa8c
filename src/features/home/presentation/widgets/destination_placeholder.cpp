#include "features/home/presentation/widgets/destination_placeholder.h"

#include "core/localization/localization.h"
#include "core/widgets/page_header.h"

#include <QVBoxLayout>

DestinationPlaceholder::DestinationPlaceholder(QString titleKey, QWidget* parent)
    : QWidget(parent), titleKey_(std::move(titleKey)) {
    setObjectName(QStringLiteral("DestinationPlaceholder"));
    header_ = new PageHeader(trKey(titleKey_));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->addWidget(header_);
    column->addStretch(1);
    connect(&Localization::instance(), &Localization::localeChanged, this,
            [this] { header_->setTitle(trKey(titleKey_)); });
}
