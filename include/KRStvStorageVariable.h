// Placeholder: this family is not built yet.
#ifndef KRSTV_STORAGEVARIABLE_H_
#define KRSTV_STORAGEVARIABLE_H_

#endif  // KRSTV_STORAGEVARIABLE_H_
