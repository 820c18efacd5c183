/*
 * Turns an exception into alert text: a std::exception supplies its what(), while a null pointer
 * or any other thrown type gets a fixed sentence.
 */
#include "main/shell/panel/Dialogs.h"

namespace qv {

Alert Alert::of(const std::exception& error) {
    Alert alert;
    alert.message = error.what();
    return alert;
}

Alert Alert::of(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return of(e);
    } catch (...) {
    }
    Alert alert;
    alert.message = "The operation couldn’t be completed.";
    return alert;
}

}  // namespace qv
