// Placeholder: this family is not built yet.
#ifndef KRSTV_VALUECHECKER_H_
#define KRSTV_VALUECHECKER_H_

#endif  // KRSTV_VALUECHECKER_H_
