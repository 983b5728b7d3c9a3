#pragma once

#include "KivShell/Settings/SettingsPage.h"
#include "KivShell/Settings/SettingsWindowController.h"

#include <functional>
#include <optional>

class AppSettings;
class KivButton;
class QLabel;
class SettingsField;

// The Upload page: the user's own S3-compatible store. The settings are written as they are typed;
// the secret key goes only to the keyring, on every keystroke. A keyring write that fails is shown
// in red under the field, the typed secret stays in the field and the next edit tries again.
class UploadSettingsView : public SettingsPage {
    Q_OBJECT
public:
    // The keyring of the secret; the desktop's Secret Service unless replaced.
    struct SecretStore {
        std::function<std::optional<QString>()> read;
        std::function<bool(const QString&)> write;
    };
    static SecretStore keyring();

    UploadSettingsView(SettingsWindowController::Environment environment, SecretStore secrets = keyring(),
        AppSettings* settings = nullptr, QWidget* parent = nullptr);

    SettingsField* secretField() const { return secret; }
    QLabel* secretNote() const { return secretError; }
    KivButton* testButton() const { return test; }
    QLabel* resultLine() const { return result; }

    // Stores the typed secret, then tests the settings; the outcome shows under the buttons.
    void testConnection();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool storeSecret(const QString& value);
    void showResult(bool ok, const QString& text);

    SettingsWindowController::Environment env;
    SecretStore secrets;
    AppSettings& s;
    SettingsField* secret = nullptr;
    QLabel* secretError = nullptr;
    KivButton* test = nullptr;
    QLabel* result = nullptr;
    bool testing = false;
};
