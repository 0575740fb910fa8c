#pragma once

#include "features/category/data/models/category_model.h"
#include "features/product/domain/entities/characteristics_form_context.h"
#include "features/product/presentation/widgets/characteristics_load.h"
#include "features/product/presentation/widgets/product_form_sections.h"
#include "features/unit/data/models/unit_model.h"

#include <QCoro/QCoroTask>
#include <QVariant>
#include <QWidget>

#include <optional>

class AppButton;
class QAbstractButton;
class AppLabel;
class DynamicCharacteristicsForm;
class ImagePickerWidget;
class ProductFormCubit;
struct ProductFormState;
class ProgressSpinner;
class QStackedWidget;
class QVBoxLayout;

// What the add and edit forms share: the inputs, the sections, the pickers' flow, the
// loading indicator that stands in for the whole form, the state holder's lists and
// refusals, and leaving the page.
class ProductFormBase : public QWidget {
    Q_OBJECT
public:
    // The form's holder, which the form owns and outlives.
    explicit ProductFormBase(ProductFormCubit* cubit, QWidget* parent = nullptr);

    ProductFormFields& fields() { return fields_; }
    ProductBasicInfoSection* basicInfo() const { return basic_; }
    MarginCard* marginCard() const { return margin_; }
    ImagePickerWidget* imagePicker() const { return picker_; }
    DynamicCharacteristicsForm* characteristicsForm() const { return chars_; }
    ProductSectionCard* characteristicsCard() const { return charsCard_; }
    std::optional<qint64> selectedCategoryId() const { return category_; }
    std::optional<qint64> selectedUnitId() const { return unit_; }
    std::optional<QString> picturePath() const { return picture_; }
    bool showsProgress() const;
    // The characteristics card's notice while they load or after a failed load.
    QWidget* characteristicsNotice() const { return charsNotice_; }
    AppLabel* characteristicsNoticeText() const { return charsNoticeText_; }
    AppButton* characteristicsRetryButton() const { return charsRetry_; }

    // Runs the picker's category flow as a user's choice does.
    void chooseCategory(std::optional<qint64> id) { onCategoryPicked(id); }

    // Whether leaving now would throw away something typed or chosen.
    virtual bool hasUnsavedEntries() const = 0;
    // Leaves the page without a result (Back, Escape), asking first when something would be lost.
    void leave() { closeAskingFirst(hasUnsavedEntries()); }
    // The keyboard to the product's name.
    void focusFirstField();

protected:
    // Builds the entry column; the inventory section differs between the forms.
    void buildEntryColumn(QVBoxLayout* column, ProductBasicInfoSection::Options basicOptions, QWidget* inventorySection,
                          const std::optional<QString>& initialPicture);
    // The loading indicator in place of the form, or the form laid out with its side panel.
    void setBody(ProductFormLayout* layout);
    void setLoading(bool loading);
    // A refusal of the holder as a message, its lists, and where the chosen category's
    // characteristics stand (a save waits for them).
    void renderState(const ProductFormState& state);
    // Whether the characteristics of the selected category are loaded.
    bool characteristicsReady() const;
    // Every field rule at once; true when all pass.
    bool validateFields();
    // Every rule of the fields and pickers (and the form's own fields): a refusal marks each
    // field at fault, scrolls to the first of them, gives it the focus and names it in a
    // message, so a save is never refused in silence. True when the save may go on.
    bool acceptsSave(const QList<CustomTextField*>& ownFields = {});
    // The first check after the rules that refuses the save, as its message; none to go on.
    std::optional<QString> refusal() const;
    // Leaves the page with this result when it is still the top page.
    void closePage(const QVariant& result = {});
    // Asks whether to throw away what was typed; true to leave.
    QCoro::Task<bool> confirmDiscard();
    // Leaves the page without a result, asking first when something would be lost.
    void closeAskingFirst(bool somethingWouldBeLost);

    const CategoryModel* categoryById(qint64 id) const;
    const UnitModel* unitById(qint64 id) const;

    // Tab then walks the form as it reads: name, SKU, barcode, category, unit, prices, the
    // form's own stock field (if any), minimum stock, picture, characteristics, note, then
    // the buttons given. Call once the form is built.
    void setTabChain(CustomTextField* stock, QList<QWidget*> buttons);

    // The save button follows the characteristics load (and the form's own state).
    virtual void updateSaveEnabled() = 0;
    // Recomputes the margin card, checklist and preview after any input change.
    virtual void refresh();

    ProductFormFields fields_;
    std::optional<qint64> category_;
    std::optional<qint64> unit_;
    std::optional<QString> picture_;
    QList<CategoryModel> categories_;
    QList<UnitModel> units_;
    CharacteristicsLoad charsLoad_ = CharacteristicsLoad::none;
    std::optional<qint64> charsCategory_;
    bool closing_ = false;

private:
    void onCategoryPicked(std::optional<qint64> id);
    void renderLists(const QList<CategoryModel>& categories, const QList<UnitModel>& units,
                     const QList<Characteristic>& characteristics, const QList<ProductCharacteristicValue>& values,
                     const OptionsByCharacteristicId& options, const QMap<QString, QString>& errors);
    void renderCharacteristicsLoad(CharacteristicsLoad load, std::optional<qint64> categoryId,
                                   const std::optional<QString>& error);
    bool hasEnteredCharacteristicValues() const;
    // Widgets made later (the characteristics' fields) join the chain at its end: order again.
    void orderTabs();

    ProductFormCubit* cubit_;

    ProductBasicInfoSection* basic_ = nullptr;
    MarginCard* margin_ = nullptr;
    ImagePickerWidget* picker_ = nullptr;
    ProductSectionCard* charsCard_ = nullptr;
    DynamicCharacteristicsForm* chars_ = nullptr;
    QWidget* charsNotice_ = nullptr;
    ProgressSpinner* charsSpinner_ = nullptr;
    AppLabel* charsNoticeText_ = nullptr;
    AppButton* charsRetry_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* progress_ = nullptr;
    bool asking_ = false;
    bool askingToClose_ = false;
    CustomTextField* tabStock_ = nullptr;
    QList<QWidget*> tabButtons_;
    bool tabsSet_ = false;
    bool firstFocusPending_ = false;
};

// The page around a product form: a Back button, the header, then the glass panel holding
// the form. Back and Escape leave through the form, which asks before discarding.
class ProductFormPage : public QWidget {
    Q_OBJECT
public:
    ProductFormPage(const QString& title, const QString& subtitle, QWidget* parent = nullptr);
    void setForm(ProductFormBase* form);

    QAbstractButton* backButton() const { return back_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QAbstractButton* back_;
    ProductFormBase* form_ = nullptr;
};
