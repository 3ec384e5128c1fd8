#include "Common/Utilities/AppRuntime.h"

#include "Common/Utilities/TransferCenter.h"

#include <QPointer>

namespace {

QPointer<TransferCenter>& transferCenterSlot()
{
    static QPointer<TransferCenter> center;
    return center;
}

} // namespace

namespace AppRuntime {

TransferCenter* transferCenter()
{
    return transferCenterSlot();
}

void setTransferCenter(TransferCenter* center)
{
    transferCenterSlot() = center;
}

} // namespace AppRuntime
