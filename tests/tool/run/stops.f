C     Fortran models that end the process themselves: STOP with a code,
C     and ERROR STOP. Both print first. They run on the block of ENDCFG.
      SUBROUTINE STOP3(IBLOCK)
      IMPLICIT NONE
      INTEGER IBLOCK
      PRINT '(A)', 'STOP3: stopping'
      STOP 3
      END

      SUBROUTINE ERRSTP(IBLOCK)
      IMPLICIT NONE
      INTEGER IBLOCK
      PRINT '(A)', 'ERRSTP: error stop'
      ERROR STOP
      END

C     A Fortran model that prints on unit 6 and writes Y, for the
C     report that must hold no line of its output.
      SUBROUTINE FPRINT(IBLOCK)
      IMPLICIT NONE
      INCLUDE 'usrutl.fi'
      INTEGER IBLOCK, IRC, IONE
      DOUBLE PRECISION X
      IONE = 1
      IRC = USRUTL_GET_REAL_PARAM('X', IONE, X)
      PRINT '(A,F6.2)', 'FPRINT: x = ', X
      WRITE (0, '(A)') 'FPRINT: on unit 0'
      IRC = USRUTL_SET_REAL_PARAM('Y', IONE, 3 * X)
      END
