#pragma once

#include "Tovel/InstanceMessage.h"

#include <QList>
#include <QString>

class QTextStream;

// What a later `tovel` process does with its requests when an instance runs already: hands them
// over and prints what came of them.
namespace InstanceHandOver {

struct Limits {
    // The largest request sent; a larger one is not sent at all.
    qint64 maximumPayload = InstanceFrame::maximumPayload;
    // How long the instance may take to answer a small request; a large one is given longer.
    int answerMs = 5000;
};

// Sends the requests that fit to the instance listening in `folder` and prints its answers and
// every failure on `errors`. The text of a capture that was not added (too large, no answer,
// refused) is kept in a file, whose path is printed. The process's exit status: 0 when every
// request was handed over and accepted, 1 otherwise.
int handOver(const QList<InstanceMessage> &messages, const QString &folder, QTextStream &errors, const Limits &limits = {});

} // namespace InstanceHandOver
