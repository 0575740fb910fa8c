#pragma once

#include "features/settings/data/models/settings_model.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class AppButton;

namespace settings {

class SettingsDropdown;
class SettingsNumberField;
class SettingsSwitchTile;
class SettingsTextField;

// Where receipts print: the system's printer through its dialog, or an ESC/POS printer on
// the network or a device file with its width in dots and a cash drawer; a test print sends
// a sample to the printer as shown, saved or not.
class ReceiptPrinterCard : public QWidget {
    Q_OBJECT
public:
    ReceiptPrinterCard(ReceiptSettings receipt, std::function<void(ReceiptSettings)> onChanged,
                       QWidget* parent = nullptr);

    void setSection(const ReceiptSettings& receipt);

    SettingsDropdown* printer() const { return printer_; }
    SettingsTextField* host() const { return host_; }
    SettingsNumberField* port() const { return port_; }
    SettingsTextField* device() const { return device_; }
    SettingsDropdown* widthDots() const { return widthDots_; }
    SettingsSwitchTile* cashDrawer() const { return cashDrawer_; }
    AppButton* testPrint() const { return testPrint_; }

    QCoro::Task<> printTest();

private:
    void change(ReceiptSettings next);
    void showFields();

    ReceiptSettings receipt_;
    std::function<void(ReceiptSettings)> onChanged_;
    SettingsDropdown* printer_;
    SettingsTextField* host_;
    SettingsNumberField* port_;
    SettingsTextField* device_;
    SettingsDropdown* widthDots_;
    SettingsSwitchTile* cashDrawer_;
    AppButton* testPrint_;
    QWidget* network_;
    QWidget* escpos_;
};

}  // namespace settings
