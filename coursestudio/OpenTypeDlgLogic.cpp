/*
 * Maps the stored open types 0 to 3 to their radio ids and back, falling back to type 0 either
 * way.
 */
#include "coursestudio/OpenTypeDlgLogic.h"

int COpenTypeDlgLogic::RadioForOpenType(int openType)
{
    return openType >= 0 && openType < static_cast<int>(RadioIds.size()) ? RadioIds[openType] : RadioIds[0];
}

int COpenTypeDlgLogic::OpenTypeForRadio(int radioId)
{
    for (int type = 0; type < static_cast<int>(RadioIds.size()); ++type) {
        if (RadioIds[type] == radioId)
            return type;
    }
    return 0;
}
