#pragma once

#include <QDialog>

#include <optional>

class QComboBox;

// The one-time question before the first share link: where the image goes, who can see it and
// how long it lives (1, 7 or 30 days; 30 preselected).
class ShareConsentDialog : public QDialog {
    Q_OBJECT
public:
    explicit ShareConsentDialog(const QString& host, QWidget* parent = nullptr);

    // The chosen lifetime in days.
    int days() const;

    // Shows the dialog modally; the lifetime when the user chose to share, none when cancelled.
    static std::optional<int> run(const QString& host);

private:
    QComboBox* expiry;
};
