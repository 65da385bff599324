C     The calculation of the first-order reactor, in fixed form with
C     usrutl.fi: COUT = CIN / (1 + K V) for every component.
      SUBROUTINE USRRUN(IBLOCK)
      IMPLICIT NONE
      INCLUDE 'usrutl.fi'
      INTEGER IBLOCK, IRC, IONE, K, N
      DOUBLE PRECISION V, RATE, C
      IONE = 1
      N = USRUTL_SYMSIZ(IBLOCK, -2)
      IRC = USRUTL_GET_REAL_PARAM('V', IONE, V)
      IRC = USRUTL_GET_REAL_PARAM('K', IONE, RATE)
      DO 10 K = 1, N
        IRC = USRUTL_GET_REAL_PARAM('CIN', K, C)
        IRC = USRUTL_SET_REAL_PARAM('COUT', K, C / (1 + RATE * V))
   10 CONTINUE
      END
