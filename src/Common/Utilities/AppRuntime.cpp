#include "Common/Utilities/AppRuntime.h"

#include "Common/Utilities/TransferCenter.h"
#include "Infrastructure/Persistence/ModelContext.h"

#include <QPointer>

namespace {

QPointer<TransferCenter>& transferCenterSlot()
{
    static QPointer<TransferCenter> center;
    return center;
}

QPointer<ModelContext>& modelContextSlot()
{
    static QPointer<ModelContext> context;
    return context;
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

ModelContext* modelContext()
{
    return modelContextSlot();
}

void setModelContext(ModelContext* context)
{
    modelContextSlot() = context;
}

} // namespace AppRuntime
