// Placeholder: this family is not built yet.
#ifndef KRSTV_STORAGEVARIABLEINFO_H_
#define KRSTV_STORAGEVARIABLEINFO_H_

#endif  // KRSTV_STORAGEVARIABLEINFO_H_
