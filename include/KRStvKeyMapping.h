// Placeholder: this family is not built yet.
#ifndef KRSTV_KEYMAPPING_H_
#define KRSTV_KEYMAPPING_H_

#endif  // KRSTV_KEYMAPPING_H_
