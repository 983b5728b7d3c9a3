/*
 * Builds a dialog that asks for a file's base name and hands back the typed text; it renames
 * nothing itself. One lambda writes the path line, both for the first text and for each change of
 * the field. The buttons end the dialog as accepted or rejected, and ask() turns that result into
 * a name or none.
 */
#include "RenamePrompt.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/PromptKeys.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

RenamePrompt::RenamePrompt(const QString& file, QWidget* parent)
    : QDialog(parent)
{
    const QFileInfo info(file);
    setWindowTitle(Lang::pick(QStringLiteral("Name this screenshot"), QStringLiteral("Đặt tên ảnh chụp")));

    auto* message = new QLabel(windowTitle(), this);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    // Where the file will be and what it will be called, as the name is typed.
    auto* informative = new QLabel(this);
    // Typed markup such as <b> has to appear as typed, not as formatting.
    informative->setTextFormat(Qt::PlainText);
    // For Shots/shot.v2.png the folder is "Shots", the suffix "png" and the base name "shot.v2",
    // so only the last dot splits the name.
    const QString folder = info.dir().dirName();
    const QString suffix = info.suffix();
    const auto showPath = [informative, folder, suffix](const QString& name) {
        informative->setText(
            folder + QStringLiteral(" › ") + name + (suffix.isEmpty() ? QString() : u'.' + suffix));
    };

    field = new QLineEdit(info.completeBaseName(), this);
    field->setFixedSize(320, 24);
    showPath(field->text());
    connect(field, &QLineEdit::textChanged, informative, showPath);

    renameChoice = new QPushButton(Lang::pick(QStringLiteral("Rename"), QStringLiteral("Đổi tên")), this);
    keepChoice = new QPushButton(
        Lang::pick(QStringLiteral("Keep current name"), QStringLiteral("Giữ tên cũ")), this);
    PromptKeys::assign(*this, renameChoice);
    connect(renameChoice, &QPushButton::clicked, this, &QDialog::accept);
    connect(keepChoice, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(keepChoice);
    buttons->addWidget(renameChoice);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message);
    layout->addWidget(informative);
    layout->addWidget(field);
    layout->addLayout(buttons);
    setFocusProxy(field);
}

QString RenamePrompt::typedName() const
{
    // The raw text, neither trimmed nor checked, and possibly empty.
    return field->text();
}

std::optional<QString> RenamePrompt::ask()
{
    setModal(true);
    show();
    raise();
    activateWindow();
    field->setFocus();
    // Runs once exec() has started the event loop, so that the focus change cannot undo the
    // selection.
    QTimer::singleShot(0, field, &QLineEdit::selectAll);
    // Escape and the close button reject the dialog too, and so give no name.
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return typedName();
}
