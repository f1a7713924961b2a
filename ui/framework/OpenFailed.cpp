/*
 * Makes callbacks that show the alert only when they are run. Each owns its address, so it may
 * outlive the string it was made from.
 */
#include "ui/framework/OpenFailed.h"

#include "ui/framework/UIAlert.h"

namespace OpenFailed {

std::function<void()> page(std::string address) {
    return [address = std::move(address)] {
        UIAlert::ShowAlert("No web browser could open the page. Its address is\n" + address);
    };
}

std::function<void()> mail(std::string address) {
    return [address = std::move(address)] {
        UIAlert::ShowAlert("No mail program could start a message. Write to us at\n" + address);
    };
}

} // namespace OpenFailed
