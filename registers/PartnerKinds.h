#pragma once
// A local partner's kind letter follows its company's code and country whichever form changes them: the
// partner form sets it as its fields are left, and a company changed anywhere else (the company register)
// takes the letters of its partners with it once its row is written.

namespace registers {

// Puts the rule under the company table's writes; start-up calls it with the code lists' openers.
void InstallPartnerKinds();

} // namespace registers
