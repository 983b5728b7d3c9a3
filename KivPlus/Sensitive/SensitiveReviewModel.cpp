/*
 * Holds the state of one review: the hits, the set of chosen indices and the pending upload
 * callback. Each hit starts out chosen; toggle flips one and signals the change. Either finish or
 * cancelPending ends the review by taking the callback out of the model, so whichever runs first
 * gives the answer and a later call finds nothing left to answer.
 */
#include "KivPlus/Sensitive/SensitiveReviewModel.h"

#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Language/Lang.h"

#include <algorithm>

SensitiveReviewModel::SensitiveReviewModel(EditorWindowController* editor, QImage image,
    QList<SensitiveHit> hits, std::function<void(bool)> beforeUpload, Cover cover, QObject* parent)
    : QObject(parent)
    , target(editor)
    , shown(std::move(image))
    , found(std::move(hits))
    , beforeUpload(std::move(beforeUpload))
    , coverHits(std::move(cover))
{
    // The set stores positions in found, which no method changes, so an index stays valid for the
    // model's life.
    for (int i = 0; i < found.size(); ++i)
        picked.insert(i);
    if (editor)
        connect(editor, &QObject::destroyed, this, &SensitiveReviewModel::editorGone);
}

void SensitiveReviewModel::toggle(int index)
{
    if (index < 0 || index >= found.size())
        return;
    // remove returns false when the index was not in the set, so one call decides between dropping
    // and adding it.
    if (!picked.remove(index))
        picked.insert(index);
    emit chosenChanged();
}

void SensitiveReviewModel::finish(bool cover)
{
    bool covered = true;
    if (cover) {
        if (target) {
            // A QSet has no dependable order: picks 4, 0 and 2 are sorted so that coverHits
            // receives hits 0, 2 and 4.
            QList<int> order = picked.values();
            std::sort(order.begin(), order.end());
            QList<SensitiveHit> chosenHits;
            for (int index : order)
                chosenHits << found.at(index);
            if (!chosenHits.isEmpty() && coverHits)
                coverHits(chosenHits, *target);
        } else {
            covered = false;
        }
    }
    // The member is emptied before the call, so code run by the answer already sees no pending
    // upload.
    if (const auto answer = std::exchange(beforeUpload, {}))
        answer(covered);
}

void SensitiveReviewModel::cancelPending()
{
    if (const auto answer = std::exchange(beforeUpload, {}))
        answer(false);
}

QString SensitiveReviewModel::kindName(SensitiveHit::Kind kind)
{
    switch (kind) {
    case SensitiveHit::Kind::phone:
        return Lang::pick(QStringLiteral("Phone number"), QStringLiteral("Số điện thoại"));
    case SensitiveHit::Kind::email:
        return QStringLiteral("Email");
    case SensitiveHit::Kind::card:
        return Lang::pick(QStringLiteral("Card number"), QStringLiteral("Số thẻ"));
    case SensitiveHit::Kind::nationalID:
        return Lang::pick(QStringLiteral("ID number"), QStringLiteral("Số CCCD"));
    case SensitiveHit::Kind::otp:
        return Lang::pick(QStringLiteral("One-time code"), QStringLiteral("Mã OTP"));
    case SensitiveHit::Kind::token:
        return QStringLiteral("Token / API key");
    case SensitiveHit::Kind::crypto:
        return Lang::pick(QStringLiteral("Crypto wallet"), QStringLiteral("Ví crypto"));
    case SensitiveHit::Kind::bankAccount:
        return Lang::pick(QStringLiteral("Bank account"), QStringLiteral("Số tài khoản"));
    }
    return {};
}
