// Placeholder: this family is not built yet.
#ifndef KRSTV_VALUE_H_
#define KRSTV_VALUE_H_

#endif  // KRSTV_VALUE_H_
