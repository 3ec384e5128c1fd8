/*
 * Builds a short text from the queue's length and its first job's total, so that comparing two
 * strings reveals a change.
 */
#include "Features/Transfers/ViewModels/TransferProgressWindowKey.h"

#include "Common/Utilities/TransferCenter.h"
#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Models/TransferJob.h"

QString transferProgressWindowKey(const TransferCenter& center)
{
    const QList<TransferJob*>& jobs = center.jobs();
    const qint64 firstTotal = jobs.isEmpty() ? 0 : jobs.first()->progress()->total();
    return QString::number(jobs.size()) + u'-' + QString::number(firstTotal);
}
