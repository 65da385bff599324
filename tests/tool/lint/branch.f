C     A model with a mistake in a branch that a run takes only when V is
C     negative: the misspelt name there answers the sentinel on the day
C     the branch first runs, and not before.
      SUBROUTINE BRRUN(IBLOCK)
      IMPLICIT NONE
      INCLUDE 'usrutl.fi'
      INTEGER IBLOCK, IRC, IONE
      DOUBLE PRECISION V
      IONE = 1
      IRC = USRUTL_GET_REAL_PARAM('V', IONE, V)
      IF (V .LT. 0.0D0) THEN
        IRC = USRUTL_SET_CHAR_PARAM('STATUS', IONE, 'NEGATIVE')
      END IF
      IRC = USRUTL_SET_REAL_PARAM('VOUT', IONE, 2 * V)
      END
