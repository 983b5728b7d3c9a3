#pragma once

#include "KivKit/Uploads/Keychain.h"
#include "KivShell/Settings/SettingsPage.h"
#include "KivShell/Settings/SettingsWindowController.h"

#include <functional>
#include <optional>

class AppSettings;
class KivButton;
class QLabel;
class SettingsField;

// The Upload page: the user's own S3-compatible store. The settings are written as they are typed;
// the secret key goes only to the keyring, once, when the field is confirmed (Return) or left, or
// the page goes away; never per keystroke, since a locked keyring's password prompt would take the
// rest of the typing. The keyring answers off the GUI thread: a write or read that fails is said in
// red under the field, the typed secret stays in the field and the next confirmation tries again.
class UploadSettingsView : public SettingsPage {
    Q_OBJECT
public:
    // The keyring of the secret; the desktop's Secret Service unless replaced. Both answer on the
    // main thread, after the call returned.
    struct SecretStore {
        std::function<void(std::function<void(Keychain::Answer)>)> read;
        std::function<void(const QString&, std::function<void(Keychain::Status)>)> write;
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
    void hideEvent(QHideEvent* event) override;

private:
    // Reads the secret into the field unless it holds typing not stored yet.
    void loadSecret();
    // Stores the field's text when it changed since the last store; `then` hears whether the
    // keyring holds it now.
    void storeSecret(std::function<void(bool stored)> then = {});
    void showKeyringFailure(Keychain::Status status, bool reading);
    void showResult(bool ok, const QString& text);

    SettingsWindowController::Environment env;
    SecretStore secrets;
    AppSettings& s;
    SettingsField* secret = nullptr;
    QLabel* secretError = nullptr;
    KivButton* test = nullptr;
    QLabel* result = nullptr;
    bool testing = false;
    // Typed since the last store that succeeded (or was started).
    bool edited = false;
    bool reading = false;
};
