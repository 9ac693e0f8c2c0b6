// Placeholder: this family is not built yet.
#ifndef KRSTV_VALUEFORMATTER_H_
#define KRSTV_VALUEFORMATTER_H_

#endif  // KRSTV_VALUEFORMATTER_H_
