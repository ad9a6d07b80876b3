// GHelper's device key: declared with the other text encryption in util/,
// built here where the device identifier is known.
#include "platform/ghelper_image.h"
#include "platform/phone_helper.h"
#include "util/ghelper.h"

std::string GHelperDevice::Device32BitCryptKey() {
    if (GHelper::deviceCryptKey_.empty())
        GHelper::deviceCryptKey_ = GHelper::Get32BitCryptKey(PhoneHelper::DeviceUDID());
    return GHelper::deviceCryptKey_;
}
