#include "Common/Utilities/RemotePasteboard.h"

RemotePasteboard& RemotePasteboard::shared()
{
    static RemotePasteboard instance;
    return instance;
}
