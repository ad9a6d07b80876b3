// GHelper's device key: declared with the other text encryption in util/,
// built here where the device identifier is known.
#include "platform/phone_helper.h"
#include "util/ghelper.h"

std::string GHelper::Device32BitCryptKey() {
    if (deviceCryptKey_.empty()) deviceCryptKey_ = Get32BitCryptKey(PhoneHelper::DeviceUDID());
    return deviceCryptKey_;
}
