/*
 * Blocks requests for local files unless the resource type is image; others pass unchanged.
 */
#include "widgets/localfileguard.h"

void LocalFileGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (info.requestUrl().isLocalFile() &&
        info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeImage)
        info.block(true);
}
