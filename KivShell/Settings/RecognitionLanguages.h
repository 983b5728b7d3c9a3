#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The text-recognition languages the settings offer, in their order, and the rule that edits the
// stored priority list.
namespace RecognitionLanguages {

struct Language {
    QString code;
    QString title; // in the current interface language
    bool installed; // the recogniser's data for it is on this machine
};

// All thirteen, with the installed state read now.
QList<Language> offered();

// The list after ticking (the code moves to the end: lowest priority) or unticking (every
// occurrence goes); none when unticking would leave the list empty, which is never stored.
std::optional<QStringList> toggled(const QStringList& stored, const QString& code, bool on);

} // namespace RecognitionLanguages
