// ADVERT.COM: the advert on a real PC under DOS.

#include "advert/advert.h"

int main() {
  RunAdvert();
  return 0;
}
