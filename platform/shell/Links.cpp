#include "platform/shell/Links.h"

#include <QDesktopServices>
#include <QUrl>

namespace shell {

bool OpenLink(const QString& url)
{
    const QUrl u(url.trimmed(), QUrl::TolerantMode);
    if (!u.isValid())
        return false;
    const QString scheme = u.scheme().toLower();
    if (scheme == u"mailto") {
        // Even without an address: the mail program opens an empty message.
    } else if (scheme == u"http" || scheme == u"https") {
        if (u.host().isEmpty())
            return false;
    } else {
        return false;
    }
    return QDesktopServices::openUrl(u);
}

} // namespace shell
