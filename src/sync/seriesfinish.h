// A repeating task finished here, after the merge has settled both sides: the series moves on
// and comes back open with its next date, in its own slot and on its own server item, and the
// occurrence done is kept as a finished task of its own, here and on the server. Apart from
// the merge so that it reads the server's copies, which the merge never sees.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

#include "sync/merge.h"

// `serverCopy` gives the server's object at an href (empty when unknown). Writes that finish
// an open series become its move and a create of the occurrence done; a finish of an
// occurrence the server has moved past already (another client finished it) leaves the series
// open here at the server's date. A series with no occurrence after this one ends as before.
// A date moved here onto a series' next occurrence moves the series on there as well.
void MoveFinishedSeriesOn(const MergeInput& in, MergeResult& merge,
                          const std::function<QByteArray(const QString& href)>& serverCopy);
